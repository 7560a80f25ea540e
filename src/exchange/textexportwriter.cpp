#include "exchange/textexportwriter.h"

#include "data/database.h"
#include "data/passwordvault.h"
#include "richtext/storeddocument.h"
#include "shell/notecolors.h"

#include <QCollator>

#include <algorithm>

namespace {

FieldDef text(const char *name, int width) { return {QString::fromLatin1(name), FieldType::String, width}; }
FieldDef memo(const char *name) { return {QString::fromLatin1(name), FieldType::Memo, 0}; }
FieldDef date(const char *name) { return {QString::fromLatin1(name), FieldType::Date, 0}; }
FieldDef time(const char *name) { return {QString::fromLatin1(name), FieldType::Time, 0}; }

// Strings are declared with their width but written whole: cutting a longer title loses text.
const int TextWidth = 250;

const QStringList FixedAddressColumns = {QStringLiteral("Title"), QStringLiteral("Birthday"), QStringLiteral("Email"),
                                         QStringLiteral("Internet"), QStringLiteral("Description")};

// The stored columns each kind reads.
QStringList sourceColumns(MainPage page)
{
    switch (page) {
    case MainPage::AddressBook: return {"ID", "Title", "Birthday", "Email", "Internet", "Description"};
    case MainPage::Passwords: return {"ID", "Title", "Location", "UserNames", "AccountID", "Passwords", "Description"};
    case MainPage::Notes: return {"ID", "Title", "Modified", "Notes", "S_Color"};
    case MainPage::Appointments:
    case MainPage::None: break;
    }
    return {"ID", "Task", "Description", "Completion", "B_Date", "End_Date", "Repeat", "Remind_Check", "Remind", "Priority"};
}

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

TextExportWriter::TextExportWriter(Database &db, PasswordVault *vault, ExportSelection selection, Settings settings)
    : m_db(db), m_vault(vault), m_selection(std::move(selection)), m_settings(std::move(settings))
{
}

bool TextExportWriter::fail(Failure failure, const QString &error)
{
    m_failure = failure;
    m_error = error;
    return false;
}

bool TextExportWriter::start()
{
    m_rows.clear();
    m_next = 0;
    m_failure = Failure::None;
    m_error.clear();
    m_passwordDamaged = false;
    if (m_selection.page == MainPage::Passwords && m_vault && m_vault->isLocked())
        return fail(Failure::PasswordsLocked, {});
    QString error;
    if (!m_selection.read(m_db, &m_rows, &error, sourceColumns(m_selection.page)))
        return fail(Failure::Database, error);
    if (m_selection.page == MainPage::AddressBook && !gatherFreeFieldNames())
        return false;
    defineColumns();
    return true;
}

bool TextExportWriter::gatherFreeFieldNames()
{
    ReadResult<QHash<qint64, QList<Row>>> fields = m_db.allAddressBookFields();
    if (fields.failed())
        return fail(Failure::Database, fields.error());
    m_freeFields = std::move(fields).value();
    m_freeNames.clear();
    QSet<QString> seen;
    for (const QString &fixed : FixedAddressColumns)
        seen.insert(fixed.toCaseFolded());
    for (const Row &record : std::as_const(m_rows)) {
        for (const Row &field : m_freeFields.value(record.id())) {
            const QString name = field.text(QStringLiteral("FieldName"));
            const QString folded = name.toCaseFolded();
            if (name.isEmpty() || seen.contains(folded))
                continue;
            seen.insert(folded);
            m_freeNames.append(name);
        }
    }
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_freeNames.begin(), m_freeNames.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return true;
}

void TextExportWriter::defineColumns()
{
    QList<FieldDef> fields;
    m_sort.clear();
    switch (m_selection.page) {
    case MainPage::AddressBook:
        fields = {text("Title", TextWidth), date("Birthday"), memo("Email"), memo("Internet"), memo("Description")};
        m_freeColumnOf.clear();
        for (const QString &name : std::as_const(m_freeNames)) {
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

bool TextExportWriter::step(int rows)
{
    if (m_failure != Failure::None)
        return false;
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
        v.resize(m_table.fieldCount());
        // In RNo order, so the last of several fields of one name gives the value.
        for (const Row &field : m_freeFields.value(row.id())) {
            const int column = m_freeColumnOf.value(field.text(QStringLiteral("FieldName")).toCaseFolded(), -1);
            if (column >= 0)
                v[column] = textOrNull(field.text(QStringLiteral("Contents")));
        }
        break;
    }
    case MainPage::Passwords: {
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
        const bool armed = row.text(QStringLiteral("Remind_Check")) == u"Y";
        const std::optional<Moment> remind = armed ? row.optionalMoment(QStringLiteral("Remind")) : std::nullopt;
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

bool TextExportWriter::finish()
{
    if (m_failure != Failure::None)
        return false;
    while (step(1000)) {
    }
    m_table.sort(m_sort);
    QString error;
    const bool written = m_settings.format == ExportFormat::Xml
                             ? writeDataPacketFile(m_settings.target, m_table, &error)
                             : writeDelimitedText(m_settings.target, m_table, m_settings.text, &error);
    if (!written)
        return fail(Failure::CannotCreateFile, error);
    return true;
}

bool TextExportWriter::run()
{
    if (!start())
        return false;
    while (step(1000)) {
    }
    return finish();
}
