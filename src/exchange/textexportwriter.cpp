/*
 * Turns the selected records of one page into a table and writes it as an XML data packet or as
 * delimited text. start() reads the rows and lays out the columns, step() copies a batch of rows,
 * and finish() copies what is left, sorts and writes; run() does all of it in one call.
 * Address-book free fields get their columns from freeSlotsOf(), which is called with the same
 * m_numbered for the layout and for the copying, so both arrive at the same column. A failure
 * stays in m_failure and stops step() and finish() until start() clears it.
 */
#include "exchange/textexportwriter.h"

#include "data/database.h"
#include "data/exportrules.h"
#include "data/importrules.h"
#include "data/passwordvault.h"
#include "richtext/storeddocument.h"
#include "shell/notecolors.h"
#include "shell/texts.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

FieldDef text(const char *name, int width) { return {QString::fromLatin1(name), FieldType::String, width}; }
FieldDef memo(const char *name) { return {QString::fromLatin1(name), FieldType::Memo, 0}; }
FieldDef date(const char *name) { return {QString::fromLatin1(name), FieldType::Date, 0}; }
FieldDef time(const char *name) { return {QString::fromLatin1(name), FieldType::Time, 0}; }

// Strings are declared with their width but written whole: cutting a longer title loses text.
const int TextWidth = 250;

// Same names and order as the first five address-book fields in defineColumns():
// gatherFreeFieldNames() builds its header from this list and must see the columns as the file
// will have them.
const QStringList FixedAddressColumns = {QStringLiteral("Title"), QStringLiteral("Birthday"), QStringLiteral("Email"),
                                         QStringLiteral("Internet"), QStringLiteral("Description")};

// The stored columns each kind reads.
QStringList sourceColumns(MainPage page)
{
    // copyRow() reads its values by these names, so a column it newly needs has to be added here
    // as well.
    switch (page) {
    case MainPage::AddressBook: return {"ID", "Title", "Birthday", "Email", "Internet", "Description"};
    case MainPage::Passwords: return {"ID", "Title", "Location", "UserNames", "AccountID", "Passwords", "Description"};
    case MainPage::Notes: return {"ID", "Title", "Modified", "Notes", "S_Color"};
    case MainPage::Appointments:
    case MainPage::None: break;
    }
    return {"ID", "Task", "Description", "Completion", "B_Date", "End_Date", "Repeat", "Remind_Check", "Remind", "Priority"};
}

// Where each free field of a record goes, in RNo order: the column of its name, or, when the
// record already filled that one (a fixed column of the name counts as filled), the next further
// column of the name ("Phone 2", "Phone 3"): every stored value reaches the file. The fields of a
// name in `numbered` start at "Name 2" (see gatherFreeFieldNames).
struct FreeSlot
{
    QString name;
    int number = 1;
    QString column; // case-folded column name
    QString contents;
};

// `filled` starts anew for each record, so two records with one "Phone" each share a column, while
// one record with "Phone", "Phone" and "Title" gets "phone", "phone 2" and "title 2". The result
// depends on the order of `fields` and on `numbered` alone, which lets layout and copying call
// this separately and agree.
QList<FreeSlot> freeSlotsOf(const QList<Row> &fields, const QSet<QString> &numbered)
{
    QSet<QString> filled;
    for (const QString &fixed : FixedAddressColumns)
        filled.insert(fixed.toCaseFolded());
    QList<FreeSlot> placed;
    placed.reserve(fields.size());
    for (const Row &field : fields) {
        FreeSlot slot;
        slot.name = field.text(QStringLiteral("FieldName"));
        slot.contents = field.text(QStringLiteral("Contents"));
        const QString folded = slot.name.toCaseFolded();
        slot.number = numbered.contains(folded) ? 2 : 1;
        while (filled.contains(repeatColumnName(folded, slot.number)))
            ++slot.number;
        slot.column = repeatColumnName(folded, slot.number);
        filled.insert(slot.column);
        placed.append(std::move(slot));
    }
    return placed;
}

// An empty text and a missing one both become a null cell.
QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// The plain text of a stored rich-text document, one line per paragraph; null for none. A damaged
// document gives the text up to the damage.
QVariant plainTextOf(const Row &row, const QString &column)
{
    const QByteArray stored = row.blob(column);
    if (stored.isEmpty())
        return {};
    return textOrNull(RichText::plainTextOfStored(stored));
}

QVariant datePart(const std::optional<Moment> &m) { return m ? QVariant(m->date()) : QVariant(); }
QVariant timePart(const std::optional<Moment> &m) { return m ? QVariant(m->time()) : QVariant(); }

} // namespace

// Codes that differ only in their second digit share a word, so 11 and 12 both read "Daily" in the
// file. An unknown code gives an empty text, which copyRow() turns into a null cell.
QString repeatWord(const QString &code)
{
    if (code == u"0")
        return QStringLiteral("One time");
    if (code == u"11" || code == u"12")
        return QStringLiteral("Daily");
    if (code == u"2")
        return QStringLiteral("Weekly");
    if (code == u"31" || code == u"32")
        return QStringLiteral("Monthly");
    if (code == u"41" || code == u"42")
        return QStringLiteral("Annually");
    return {};
}

QString priorityWord(const QString &code)
{
    if (code == u"0")
        return QStringLiteral("High");
    if (code == u"1")
        return QStringLiteral("Normal");
    if (code == u"2")
        return QStringLiteral("Low");
    return {};
}

// The text is the colour's position in NoteColors, counted from 0: a stored value equal to
// NoteColors[3] gives "3". A value that is no whole number, or a colour outside the palette, gives
// an empty text.
QString noteColorIndexText(const QVariant &storedColor)
{
    const std::optional<qint64> value = StoredNumber::whole(storedColor);
    if (!value)
        return {};
    for (size_t i = 0; i < NoteColors.size(); ++i)
        if (qint64(NoteColors[i]) == *value)
            return QString::number(i);
    return {};
}

// Empty when nothing was changed, so a caller can test the text itself to see whether there is
// something to tell.
QString neutralizedCellsNotice(int count)
{
    // One text for one and one for more: each language words its own singular.
    if (count == 1)
        return uiText("Export apostrophe message",
                      "1 value begins with =, +, -, @, a tab or a line break and was written with an "
                      "apostrophe in front, so that spreadsheet programs show it as text and do not run it as a "
                      "formula. The import of this program takes the apostrophe away again.");
    if (count > 1)
        return fillPlaceholders(uiText("Export apostrophes message",
                                       "<%n> values begin with =, +, -, @, a tab or a line break and were written "
                                       "with an apostrophe in front, so that spreadsheet programs show them as text "
                                       "and do not run them as formulas. The import of this program takes the "
                                       "apostrophe away again."),
                                {{QStringLiteral("<%n>"), QString::number(count)}});
    return {};
}

// `vault` may be null: password cells then stay null and no damage is reported.
TextExportWriter::TextExportWriter(Database &db, PasswordVault *vault, ExportSelection selection, Settings settings)
    : m_db(db), m_vault(vault), m_selection(std::move(selection)), m_settings(std::move(settings))
{
}

// Returns false so that a caller can record the failure and leave in one statement.
bool TextExportWriter::fail(Failure failure, const QString &error)
{
    m_failure = failure;
    m_error = error;
    return false;
}

// The order matters: the free-field layout walks m_rows, and the address-book columns are defined
// from that layout. Progress and failure are reset first, so the writer can be started again after
// a failed or finished export.
bool TextExportWriter::start()
{
    m_rows.clear();
    m_next = 0;
    m_failure = Failure::None;
    m_error.clear();
    m_passwordDamaged = false;
    // Checked before any row is read, as a locked vault would otherwise show up only while the
    // passwords are copied.
    if (m_selection.page == MainPage::Passwords && m_vault && m_vault->isLocked())
        return fail(Failure::PasswordsLocked, {});
    QString error;
    if (!m_selection.read(m_db, &m_rows, &error, sourceColumns(m_selection.page)))
        return fail(Failure::Database, error);
    // The failure is already recorded by the call, so only the result is passed on.
    if (m_selection.page == MainPage::AddressBook && !gatherFreeFieldNames())
        return false;
    defineColumns();
    return true;
}

bool TextExportWriter::gatherFreeFieldNames()
{
    // Reads the free fields of the whole address book at once, keyed by record id; the selected
    // records then pick theirs without a query each.
    ReadResult<QHash<qint64, QList<Row>>> fields = m_db.allAddressBookFields();
    if (fields.failed())
        return fail(Failure::Database, fields.error());
    m_freeFields = std::move(fields).value();
    m_numbered.clear();
    // A name that is another column's name and a number ("Phone 2" beside "Phone") would read
    // back as that name: its fields take "Phone 2 2" and so on, after a column "Phone 2" (empty
    // when no field fills it), and the columns are laid out again until every one reads back as
    // the name of the fields in it.
    for (;;) {
        placeFreeColumns();
        QStringList header = FixedAddressColumns;
        for (const FreeColumn &column : std::as_const(m_freeColumns))
            header.append(repeatColumnName(column.name, column.number));
        // With the fields "Phone" and "Phone 2", the first pass maps the column "phone 2" back to
        // "phone", so "phone 2" is misread and joins m_numbered. On the next pass its field goes
        // to "Phone 2 2" beside an empty "Phone 2", and that column reads back as "phone 2".
        QHash<QString, QString> readBack; // case-folded column name -> case-folded field name
        for (int c = int(FixedAddressColumns.size()); c < header.size(); ++c)
            readBack.insert(header.at(c).toCaseFolded(), freeFieldNameOf(header, c).toCaseFolded());
        QSet<QString> misread;
        for (const Row &record : std::as_const(m_rows)) {
            for (const FreeSlot &slot : freeSlotsOf(m_freeFields.value(record.id()), m_numbered)) {
                const QString folded = slot.name.toCaseFolded();
                // Names already in m_numbered are not reported again. Each further pass therefore
                // adds at least one new name, and as the records hold a limited number of names,
                // the loop ends.
                if (!slot.name.isEmpty() && readBack.value(slot.column) != folded && !m_numbered.contains(folded))
                    misread.insert(folded);
            }
        }
        if (misread.isEmpty())
            return true;
        m_numbered.unite(misread);
    }
}

// Makes one column for each distinct case-folded column name that the selected records use. Names
// differing only in case share a column under the spelling met first; the fixed names are entered
// beforehand, so a free field "title" appears as "Title 2".
void TextExportWriter::placeFreeColumns()
{
    m_freeColumns.clear();
    QHash<QString, QString> spelling; // case-folded name -> first spelling met
    for (const QString &fixed : FixedAddressColumns)
        spelling.insert(fixed.toCaseFolded(), fixed);
    QSet<QString> seen;
    const auto add = [this, &seen](const QString &column, const QString &name, int number) {
        if (seen.contains(column))
            return;
        seen.insert(column);
        m_freeColumns.append({name, number});
    };
    for (const Row &record : std::as_const(m_rows)) {
        for (const FreeSlot &slot : freeSlotsOf(m_freeFields.value(record.id()), m_numbered)) {
            // A field without a name gets no column, and copyRow() skips it in the same way.
            if (slot.name.isEmpty())
                continue;
            const QString folded = slot.name.toCaseFolded();
            const QString name = spelling.value(folded, slot.name);
            spelling.insert(folded, name);
            // The plain column must exist even when no field fills it: it is what makes "Phone 2
            // 2" read back as a repeat of "Phone 2".
            if (m_numbered.contains(folded))
                add(folded, name, 1);
            add(slot.column, name, slot.number);
        }
    }
    // By name without regard to case; the further columns of a name follow it in order.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Numbers are compared as numbers, which puts "Phone 2" before "Phone 10"; comparing the
    // finished column names as text could reverse them. The sort is stable, so columns that
    // compare equal keep the order in which they were met.
    std::stable_sort(m_freeColumns.begin(), m_freeColumns.end(), [&collator](const FreeColumn &a, const FreeColumn &b) {
        const int byName = collator.compare(a.name, b.name);
        return byName != 0 ? byName < 0 : a.number < b.number;
    });
}

// The fields stand in the order in which copyRow() lists its values, because a row is filled by
// position; a change in one needs the same change in the other. The numbers in m_sort are
// positions in this list too: notes sort by DateCreate and TimeCreate, appointments by BeginDate
// and BeginTime, the other pages by Title.
void TextExportWriter::defineColumns()
{
    QList<FieldDef> fields;
    m_sort.clear();
    switch (m_selection.page) {
    case MainPage::AddressBook:
        fields = {text("Title", TextWidth), date("Birthday"), memo("Email"), memo("Internet"), memo("Description")};
        m_freeColumnOf.clear();
        for (const FreeColumn &column : std::as_const(m_freeColumns)) {
            const QString name = repeatColumnName(column.name, column.number);
            // Taken before the append, the size is the position the new column will have: 5 for
            // the first free column, after the five fixed ones. The key is case-folded to match
            // FreeSlot::column.
            m_freeColumnOf.insert(name.toCaseFolded(), int(fields.size()));
            fields.append({name, FieldType::Memo, 0});
        }
        m_sort = {{0}};
        break;
    case MainPage::Passwords:
        fields = {text("Title", TextWidth), text("Location", TextWidth), text("UserName", TextWidth),
                  text("AccountID", TextWidth), text("Password", TextWidth), memo("Description")};
        m_sort = {{0}};
        break;
    case MainPage::Notes:
        fields = {text("Title", TextWidth), date("DateCreate"), time("TimeCreate"), memo("Text"), text("Color", 2)};
        m_sort = {{1}, {2}};
        break;
    case MainPage::Appointments:
    case MainPage::None:
        fields = {text("Task", TextWidth), memo("Description"), text("%Complete", 3), date("BeginDate"),
                  time("BeginTime"),       date("EndDate"),     time("EndTime"),      text("Repeat", 10),
                  text("Remind", 1),       date("RemindDate"),  time("RemindTime"),   text("Priority", 10)};
        m_sort = {{3}, {4}};
        break;
    }
    m_table = DataTable(fields);
}

// Returns true while rows remain. False means either that all are copied or that a failure is
// recorded, so a caller has to look at the failure to tell them apart. With 2500 rows, step(1000)
// stops at 1000, 2000 and 2500, and the third call returns false.
bool TextExportWriter::step(int rows)
{
    if (m_failure != Failure::None)
        return false;
    // At least one row is taken even for a count of zero or less, so a loop over step() always
    // comes to an end. The sum is made in qsizetype so that a large count cannot overflow an int.
    const int end = int(std::min<qsizetype>(m_rows.size(), qsizetype(m_next) + qMax(rows, 1)));
    for (; m_next < end; ++m_next)
        copyRow(m_rows[m_next]);
    return m_next < m_rows.size();
}

void TextExportWriter::copyRow(const Row &row)
{
    QVariantList v;
    switch (m_selection.page) {
    case MainPage::AddressBook: {
        v = {textOrNull(row.text(QStringLiteral("Title"))), datePart(row.optionalMoment(QStringLiteral("Birthday"))),
             textOrNull(row.text(QStringLiteral("Email"))), textOrNull(row.text(QStringLiteral("Internet"))),
             plainTextOf(row, QStringLiteral("Description"))};
        // Fills the free columns with nulls before any is assigned by index; the ones this record
        // has no field for stay null.
        v.resize(m_table.fieldCount());
        for (const FreeSlot &slot : freeSlotsOf(m_freeFields.value(row.id()), m_numbered)) {
            const int column = slot.name.isEmpty() ? -1 : m_freeColumnOf.value(slot.column, -1);
            if (column >= 0)
                v[column] = textOrNull(slot.contents);
        }
        break;
    }
    case MainPage::Passwords: {
        // A password that cannot be revealed leaves its cell null and sets m_passwordDamaged; the
        // rest of the row and the export go on.
        QVariant password;
        if (m_vault) {
            const PasswordVault::Revealed revealed = m_vault->reveal(row.text(QStringLiteral("Passwords")));
            if (revealed.ok())
                password = textOrNull(revealed.text);
            else
                m_passwordDamaged = true;
        }
        v = {textOrNull(row.text(QStringLiteral("Title"))),     textOrNull(row.text(QStringLiteral("Location"))),
             textOrNull(row.text(QStringLiteral("UserNames"))), textOrNull(row.text(QStringLiteral("AccountID"))),
             password,                                          plainTextOf(row, QStringLiteral("Description"))};
        break;
    }
    case MainPage::Notes: {
        // One stored moment fills both the date and the time column; without one, both are null.
        const std::optional<Moment> modified = row.optionalMoment(QStringLiteral("Modified"));
        v = {textOrNull(row.text(QStringLiteral("Title"))), datePart(modified), timePart(modified),
             plainTextOf(row, QStringLiteral("Notes")),
             textOrNull(noteColorIndexText(row.rawValue(QStringLiteral("S_Color"))))};
        break;
    }
    case MainPage::Appointments:
    case MainPage::None: {
        const std::optional<Moment> begin = row.optionalMoment(QStringLiteral("B_Date"));
        const std::optional<Moment> end = row.optionalMoment(QStringLiteral("End_Date"));
        const std::optional<qint64> completion = row.optionalInteger(QStringLiteral("Completion"));
        // Only "Y" counts as armed. For anything else the Remind column says "N" and the
        // reminder's date and time stay null, even if the row still holds a moment.
        const bool armed = row.text(QStringLiteral("Remind_Check")) == u"Y";
        const std::optional<Moment> remind = armed ? row.optionalMoment(QStringLiteral("Remind")) : std::nullopt;
        // A completion of 0 is written as "0"; only a missing one gives a null cell.
        v = {textOrNull(row.text(QStringLiteral("Task"))),
             plainTextOf(row, QStringLiteral("Description")),
             completion ? QVariant(QString::number(*completion)) : QVariant(),
             datePart(begin),
             timePart(begin),
             datePart(end),
             timePart(end),
             textOrNull(repeatWord(row.text(QStringLiteral("Repeat")))),
             QVariant(armed ? QStringLiteral("Y") : QStringLiteral("N")),
             datePart(remind),
             timePart(remind),
             textOrNull(priorityWord(row.text(QStringLiteral("Priority"))))};
        break;
    }
    }
    m_table.appendRow(std::move(v));
}

// May be called after any number of steps, even none, since it copies the remaining rows itself.
// m_next marks where copying stopped, so no row is added twice.
bool TextExportWriter::finish()
{
    if (m_failure != Failure::None)
        return false;
    while (step(1000)) {
    }
    // Sorting waits until all rows are in the table, as it works on the finished cells and not on
    // the source rows.
    m_table.sort(m_sort);
    QString error;
    // Only the delimited writer receives the counter, so after an XML export it stays 0.
    m_neutralized = 0;
    const bool written = m_settings.format == ExportFormat::Xml
                             ? writeDataPacketFile(m_settings.target, m_table, &error)
                             : writeDelimitedText(m_settings.target, m_table, m_settings.text, &error, &m_neutralized);
    if (!written)
        return fail(Failure::CannotCreateFile, error);
    return true;
}

// The whole export without pauses, for a caller that does not step through it; after false,
// m_failure and m_error hold the reason.
bool TextExportWriter::run()
{
    if (!start())
        return false;
    while (step(1000)) {
    }
    return finish();
}
