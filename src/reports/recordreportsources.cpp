/*
 * Feeds the report builder with notes and password records. Each source's read() queries the
 * database, sorts the rows and keeps them in memory; the builder then picks a record with
 * setRecord() and asks for captions and values by the field names used in the template. An unknown
 * name is returned as its own caption, while its value is "keep", which leaves the placeholder
 * standing. A failed read leaves the source with no records, so rows of an earlier read cannot be
 * printed by mistake.
 */
#include "reports/recordreportsources.h"

#include "data/database.h"
#include "data/passwordvault.h"
#include "data/titleorder.h"
#include "shell/texts.h"

#include <QLocale>

// "User Name:" becomes "User Name", but a space before the colon stays, as in "Text :".
QString withoutTrailingColon(const QString &text)
{
    return text.endsWith(QLatin1Char(':')) ? text.chopped(1) : text;
}

// TitleOrder works on titles and IDs, not on rows, so both are pulled out first and the rows then
// follow the index order it returns.
void sortAsListTitles(QList<Row> &rows)
{
    QStringList titles;
    QList<qint64> ids;
    titles.reserve(rows.size());
    ids.reserve(rows.size());
    for (const Row &row : std::as_const(rows)) {
        titles.append(row.text(QStringLiteral("Title")));
        ids.append(row.id());
    }
    QList<Row> sorted;
    sorted.reserve(rows.size());
    // Each index must occur exactly once, since its row is moved out: the order 2, 0, 1 puts the
    // third row first. A repeated index would append an emptied row.
    for (const qsizetype i : TitleOrder::ascending(titles, ids))
        sorted.append(std::move(rows[i]));
    rows = std::move(sorted);
}

namespace {

// The notes list's order by date: notes without one last, equal dates by title (code points)
// and ID.
void sortAsListDates(QList<Row> &rows)
{
    const QString modified = QStringLiteral("Modified");
    const QString title = QStringLiteral("Title");
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        const std::optional<Moment> ma = a.optionalMoment(modified), mb = b.optionalMoment(modified);
        // Decides only when exactly one of the two has a date; that one goes first.
        if (ma.has_value() != mb.has_value())
            return ma.has_value();
        // Two undated notes skip this test and, like equal dates, fall through to the title.
        if (ma && *ma != *mb)
            return *ma < *mb;
        // This comparison is case-sensitive and ignores the locale, so "Zebra" comes before
        // "apple".
        if (const int c = a.text(title).compare(b.text(title)); c != 0)
            return c < 0;
        return a.id() < b.id();
    });
}

} // namespace

NotesReportCaptions NotesReportCaptions::translated()
{
    NotesReportCaptions captions;
    captions.reportTitle = uiText("Notes", "Notes");
    captions.title = uiText("Title", "Title");
    captions.modified = uiText("Modified", "Modified");
    captions.text = withoutTrailingColon(uiText("Text", "Text:"));
    return captions;
}

// An ID that matches no row of this type is not an error: the result is true with no records.
bool NotesReportSource::read(Database &db, std::optional<qint64> id, int sortColumn, QString *error)
{
    const QString type = QStringLiteral("1");
    ReadResult<QList<Row>> rows = id
        ? db.readRows(QStringLiteral("SELECT ID, Title, Modified, Notes FROM Notes WHERE ID = ? AND Type = ?"),
                      {*id, type})
        : db.readRows(QStringLiteral("SELECT ID, Title, Modified, Notes FROM Notes WHERE Type = ? ORDER BY ID"), {type});
    // Reset before the failure check, so an index from an earlier, longer result never carries
    // over.
    m_current = 0;
    if (rows.failed()) {
        m_rows.clear();
        if (error)
            *error = rows.error();
        return false;
    }
    m_rows = std::move(rows).value();
    if (sortColumn == ByModified)
        sortAsListDates(m_rows);
    else
        sortAsListTitles(m_rows);
    return true;
}

// An unknown name comes back unchanged, so the report shows the template's own word as the
// caption.
QString NotesReportSource::fieldCaption(const QString &name) const
{
    if (name == u"Title")
        return m_captions.title;
    if (name == u"Modified")
        return m_captions.modified;
    if (name == u"Text")
        return m_captions.text;
    return name;
}

ReportValue NotesReportSource::fieldValue(const QString &name) const
{
    // setRecord() stores its index unchecked, so the range is tested here. With no rows the index
    // is still 0, and a field in the report's header then keeps its placeholder.
    if (m_current < 0 || m_current >= m_rows.size())
        return ReportValue::keep();
    const Row &row = m_rows.at(m_current);
    if (name == u"Title")
        return ReportValue::plain(row.text(QStringLiteral("Title")));
    // Only the day is printed, in the default locale's short format. A note without a date gives
    // empty text, which removes the placeholder, where keep() would leave it.
    if (name == u"Modified") {
        const std::optional<Moment> modified = row.optionalMoment(QStringLiteral("Modified"));
        return ReportValue::plain(modified ? QLocale().toString(modified->date(), QLocale::ShortFormat) : QString());
    }
    // The field "Text" is stored in the column "Notes". An empty body is returned as empty text
    // because the builder cannot write a document value straight into a joined table row and has
    // to fill a copy of the section instead.
    if (name == u"Text") {
        const QByteArray body = row.blob(QStringLiteral("Notes"));
        return body.isEmpty() ? ReportValue::plain(QString()) : ReportValue::document(body);
    }
    return ReportValue::keep();
}

// The four captions taken from field labels lose their colon; the title, description and report
// title are used as looked up.
PasswordsReportCaptions PasswordsReportCaptions::translated()
{
    PasswordsReportCaptions captions;
    captions.reportTitle = uiText("Passwords", "Passwords");
    captions.title = uiText("Title", "Title");
    captions.description = uiText("Description 2", "Description");
    captions.location = withoutTrailingColon(uiText("Location", "Location:"));
    captions.userName = withoutTrailingColon(uiText("User Name text", "User Name:"));
    captions.accountId = withoutTrailingColon(uiText("Account ID text", "Account ID:"));
    captions.password = withoutTrailingColon(uiText("Password text", "Password:"));
    return captions;
}

bool PasswordsReportSource::read(Database &db, const PasswordVault &vault, std::optional<qint64> id, QString *error)
{
    const QString type = QStringLiteral("1");
    ReadResult<QList<Row>> rows = id
        ? db.readRows(QStringLiteral("SELECT * FROM Passwords WHERE ID = ? AND Type = ?"), {*id, type})
        : db.readRows(QStringLiteral("SELECT * FROM Passwords WHERE Type = ? ORDER BY ID"), {type});
    // Everything from an earlier read goes before the result is checked, the damage flag included,
    // so a failure never reports old damage.
    m_rows.clear();
    m_current = 0;
    m_sawDamage = false;
    if (rows.failed()) {
        if (error)
            *error = rows.error();
        return false;
    }
    // Sorted while still plain rows, because sortAsListTitles() does not take the Record type that
    // carries the password.
    QList<Row> read = std::move(rows).value();
    sortAsListTitles(read);
    for (const Row &row : std::as_const(read)) {
        // Passwords are revealed here, once per record, and not when a field is asked for: a vault
        // locked after this read does not change what prints.
        const PasswordVault::Revealed revealed = vault.reveal(row.text(QStringLiteral("Passwords")));
        QString password;
        switch (revealed.status) {
        case PasswordVault::RevealStatus::Ok: password = revealed.text; break;
        case PasswordVault::RevealStatus::Locked: password = QStringLiteral("(locked)"); break;
        // The record stays in the report with an empty password. The flag covers the whole read
        // and does not tell which record was affected.
        case PasswordVault::RevealStatus::Damaged: m_sawDamage = true; break;
        }
        m_rows.append({row, password});
    }
    return true;
}

QString PasswordsReportSource::fieldCaption(const QString &name) const
{
    if (name == u"Title")
        return m_captions.title;
    if (name == u"Location")
        return m_captions.location;
    if (name == u"User Name")
        return m_captions.userName;
    if (name == u"Account ID")
        return m_captions.accountId;
    if (name == u"Password")
        return m_captions.password;
    if (name == u"Description")
        return m_captions.description;
    return name;
}

// Template field names differ from the column names: "User Name" reads "UserNames" and "Account
// ID" reads "AccountID". The password comes from the record, not from its row, which holds the
// stored form.
ReportValue PasswordsReportSource::fieldValue(const QString &name) const
{
    if (m_current < 0 || m_current >= m_rows.size())
        return ReportValue::keep();
    const Record &record = m_rows.at(m_current);
    if (name == u"Title")
        return ReportValue::plain(record.row.text(QStringLiteral("Title")));
    if (name == u"User Name")
        return ReportValue::plain(record.row.text(QStringLiteral("UserNames")));
    if (name == u"Account ID")
        return ReportValue::plain(record.row.text(QStringLiteral("AccountID")));
    if (name == u"Password")
        return ReportValue::plain(record.password);
    if (name == u"Location") {
        // The test is a bare prefix, so "https" passes too, while "HTTP", "www" or a leading space
        // gives plain text. A link shows its own target as its text.
        const QString location = record.row.text(QStringLiteral("Location"));
        // Only web addresses as written with a lower-case scheme become links.
        return location.startsWith(QStringLiteral("http"), Qt::CaseSensitive) ? ReportValue::link(location, location)
                                                                              : ReportValue::plain(location);
    }
    // As with a note's body, empty becomes plain text so that the placeholder goes without a
    // document being loaded.
    if (name == u"Description") {
        const QByteArray description = record.row.blob(QStringLiteral("Description"));
        return description.isEmpty() ? ReportValue::plain(QString()) : ReportValue::document(description);
    }
    return ReportValue::keep();
}
