#pragma once

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

class Database;
class QTextDocument;
template <typename T> class ReadResult;

// What the details of an address-book record show: its birthday, free fields, photo and
// description. Shared by the preview pop-up and the address stickers.
struct AddressDetails
{
    std::optional<QDate> birthday;
    struct Field
    {
        QString name;
        QString contents;
    };
    QList<Field> fields; // in the record's field order, empty ones included
    QByteArray photo;    // as stored; null when there is none
    QByteArray description;
};

// The captions of the details, in the language of the caller.
struct AddressDetailsLabels
{
    QString birthday = QStringLiteral("Date of Birth:");
    QString age = QStringLiteral("Age:");
    QString description = QStringLiteral("Description:");
    // The birthday reminder's form: "Date of Birth:" always heads the table, and the age is the
    // one this year brings, captioned `ageWillBe` while this year's birthday is still ahead.
    bool reminderForm = false;
    QString ageWillBe = QStringLiteral("Age will be:");
};

// The details document of an address-book record, as the preview pop-up and the address
// stickers show it.
namespace AddressDetailsDocument {

// The age on `today` of someone born on `birthday`: this year's birthday falls on 1 March when
// the day does not exist this year (29 February); none while the birthday lies after today.
std::optional<int> ageOn(QDate birthday, QDate today);

// The record's details; none when the record is gone.
ReadResult<std::optional<AddressDetails>> read(Database &db, qint64 id);

// The photo as shown: none when it cannot be decoded; a large one is scaled to the photo column.
std::optional<QImage> photo(const QByteArray &stored);
inline constexpr int PhotoWidth = 80;
inline constexpr int LabelWidth = 100;

// Fills the document: a table of photo, label and value (birthday and age, then every field with
// contents, each of its lines a paragraph; at least five rows beside a photo, which spans them),
// then "Description:" and the description when there is one.
void build(QTextDocument *document, const AddressDetails &details, QDate today,
           const AddressDetailsLabels &labels = {}, const QLocale &locale = QLocale());

// Fits the details table of a built document to a text width: the label column keeps LabelWidth
// while the value column gets as much; narrower, the label shrinks (never below its longest word)
// before the values do, so that a date is not squeezed to a letter a line beside a photo. Does
// nothing to a document without the table.
void fitColumns(QTextDocument *document, qreal textWidth);

} // namespace AddressDetailsDocument
