#pragma once

#include "data/datapacket.h"
#include "data/dataset.h"
#include "exchange/delimitedtext.h"
#include "exchange/exportformat.h"
#include "exchange/exportselection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class Database;
class PasswordVault;

// The export of one page's records as delimited text or as an XML data packet. The chosen rows
// are copied into a DataTable with the columns of their kind, sorted by its key columns, and then
// written; both formats carry the same columns and values (rich text as plain text, stored codes
// as words). It runs in slices so that a window can show progress and stop it: start(), step()
// until it returns false, then finish(). Nothing is written before finish(), and a failing
// finish() leaves an existing target as it was.
class TextExportWriter
{
public:
    enum class Failure {
        None,
        Database,        // the rows could not be read (error())
        PasswordsLocked, // a password export while the vault's key is missing: nothing written
        CannotCreateFile // the target could not be written (error() holds the reason)
    };

    struct Settings
    {
        ExportFormat format = ExportFormat::DelimitedText;
        QString target;
        DelimitedTextFormat text;
    };

    // `vault` reveals the passwords of a password export; null exports them empty.
    TextExportWriter(Database &db, PasswordVault *vault, ExportSelection selection, Settings settings);

    // Reads the chosen rows and defines the columns; false on a failure or refusal.
    bool start();
    // Copies up to `rows` more rows into the table; false once every row is copied (or after a
    // failure).
    bool step(int rows);
    // Sorts the table and writes the target; false on a failure.
    bool finish();

    int total() const { return int(m_rows.size()); }
    int copied() const { return m_next; }
    Failure failure() const { return m_failure; }
    const QString &error() const { return m_error; }
    // A stored password could not be read and went out empty; reported once by the caller.
    bool passwordDamaged() const { return m_passwordDamaged; }
    const DataTable &table() const { return m_table; }
    // Cells and column names of a delimited text file written with an apostrophe in front (a
    // value beginning "=", "+", "-", "@", Tab or a line break); set by finish().
    int neutralizedCells() const { return m_neutralized; }

    // start(), every step and finish() at once.
    bool run();

private:
    bool fail(Failure failure, const QString &error);
    void defineColumns();
    bool gatherFreeFieldNames();
    void placeFreeColumns();
    void copyRow(const Row &row);

    Database &m_db;
    PasswordVault *m_vault;
    ExportSelection m_selection;
    Settings m_settings;
    QList<Row> m_rows;
    int m_next = 0;
    DataTable m_table;
    QList<SortKey> m_sort;
    // Address book: the free-field columns and each record's free fields. A column is a name
    // (first spelling met) and which field of that name in a record it holds (1 for the first).
    struct FreeColumn
    {
        QString name;
        int number = 1;
    };
    QList<FreeColumn> m_freeColumns;
    QHash<QString, int> m_freeColumnOf; // case-folded column name -> column
    QSet<QString> m_numbered;           // case-folded names whose fields start at "Name 2"
    QHash<qint64, QList<Row>> m_freeFields;
    Failure m_failure = Failure::None;
    QString m_error;
    bool m_passwordDamaged = false;
    int m_neutralized = 0;
};

// The export words of stored codes; empty for a code without a word.
QString repeatWord(const QString &code);
QString priorityWord(const QString &code);
// The position (0 to 9) of a note colour in NoteColors as decimal text; empty for any other.
QString noteColorIndexText(const QVariant &storedColor);
// The end message's line on values written with an apostrophe in front (neutralizedCells());
// empty for none.
QString neutralizedCellsNotice(int count);
