#pragma once

#include "data/database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The widest custom title the `CustomTitle` column keeps; a longer result is cut.
inline constexpr int CustomTitleMaxLength = 250;

// The custom-title choices of the address book: the first `ABPreferences` row.
struct CustomTitleSettings
{
    qint64 rowId = 0;
    QStringList names;     // `Fields`, one name a line; blank lines are skipped
    bool commaSeparator = false; // `Val2` "1"; any other value is the blank separator
    bool fallBack = true;  // `Val3` "Y": an empty result takes the record's title

    QString separator() const { return commaSeparator ? QStringLiteral(", ") : QStringLiteral(" "); }
    // `Fields` as stored: each name followed by CR LF.
    QString fieldsText() const;

    // The first row; none when the table has no row.
    static ReadResult<std::optional<CustomTitleSettings>> read(Database &db);
    // Writes `Val2`, `Val3` and `Fields` of the row `rowId`.
    bool write(Database &db) const;
};

// How one record's custom title is made from its free fields (`FieldName`, `Contents` as stored,
// in `RNo` order).
namespace CustomTitleRule {

struct Field
{
    QString name;
    QString contents;
};

// The first line of a text (lines end at CR LF, CR or LF).
QString firstLine(const QString &text);
// The value of each name in order, joined by the separator: a name's value is the first line of
// the first field of exactly that name whose first line is not empty; names without one add
// nothing.
QString build(const QList<Field> &fields, const QStringList &names, const QString &separator);
// The custom title to store: the built text, or `title` when that is empty and the fall-back is
// on; cut to the column's width.
QString apply(const QList<Field> &fields, const CustomTitleSettings &settings, const QString &title);

} // namespace CustomTitleRule

// "Build custom titles": stores the settings, then gives every record that is not a folder
// (`Type` "0") its custom title, in one transaction. With `replaceTitles` a record whose result
// is not empty also takes it as `Title`, and its fields lose their title marks; a record with an
// empty result keeps its title and marks.
namespace CustomTitleBuild {

struct Outcome
{
    bool ok = false;
    QString error;
    int records = 0; // rows visited, folders included
};

// The names offered for custom titles: every distinct `FieldName` of a record's field (`OwnerID`
// a number of 0 or more), in the spelling met first, sorted ignoring case.
ReadResult<QStringList> fieldNames(Database &db);

// `progress` (may be empty) is told the rows visited so far and their total.
Outcome run(Database &db, const CustomTitleSettings &settings, bool replaceTitles,
            const std::function<void(int done, int total)> &progress = {});

} // namespace CustomTitleBuild
