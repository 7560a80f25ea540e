/*
 * Feeds address-book records to a report, one current record at a time. read() fills m_rows with
 * the records and m_fields with their free fields, keyed by record id; the index given to
 * setRecord() then decides which row fieldValue() and customFields() answer from. The built-in
 * field names are tried first and become text, links, a picture or a document; any other name is
 * looked up among the current record's free fields. Captions come from the struct handed over at
 * construction, so they need no read.
 */
#include "reports/addressbookreportsource.h"

#include "data/database.h"
#include "platform/weburls.h"
#include "reports/recordreportsources.h"
#include "shell/texts.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

namespace {

QStringList storedLines(const QString &text)
{
    // Blank lines vanish in the split: "a\r\n\r\nb" gives "a" and "b", and empty text gives an
    // empty list, which linkLines() turns into a plain empty value.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks, Qt::SkipEmptyParts);
}

// Each stored line as written, linked by the shared address rule; a line the rule refuses is
// printed without a link.
template <typename Rule>
ReportValue linkLines(const QString &text, Rule rule)
{
    QList<std::pair<QString, QString>> links;
    for (const QString &line : storedLines(text)) {
        const std::optional<QUrl> url = rule(line);
        // Only the link target is percent-encoded; the printed half of the pair stays as stored.
        links.append({line, url ? url->toString(QUrl::FullyEncoded) : QString()});
    }
    return links.isEmpty() ? ReportValue::plain(QString()) : ReportValue::linkList(std::move(links));
}

} // namespace

AddressBookReportCaptions AddressBookReportCaptions::translated()
{
    AddressBookReportCaptions captions;
    captions.reportTitle = uiText("Address Book", "Address Book");
    // Without a text source the remaining captions keep their member initialisers, which differ
    // from the second arguments below: "EMail" there, "Email" here.
    if (!activeTextSource())
        return captions;
    captions.birthday = withoutTrailingColon(uiText("Birthday", "Date of Birth"));
    captions.email = withoutTrailingColon(uiText("Email", "Email"));
    captions.internet = withoutTrailingColon(uiText("Internet", "Internet"));
    captions.photo = uiText("Photo", "Photo");
    captions.description = uiText("Description 2", "Description");
    captions.title = uiText("Title", "Title");
    return captions;
}

bool AddressBookReportSource::read(Database &db, std::optional<qint64> id, QString *error)
{
    // The old state goes before the query runs, and the index returns to 0, so that a shorter
    // result can't be met by an index left from an earlier read.
    m_rows.clear();
    m_fields.clear();
    m_current = 0;
    // Clears both containers again, since a failure may come after rows were already appended; a
    // failed read thus leaves recordCount() at 0.
    auto failed = [&](const QString &text) {
        m_rows.clear();
        m_fields.clear();
        if (error)
            *error = text;
        return false;
    };
    AddressBookFilter filter;
    filter.itemsOnly = true;
    filter.id = id;
    Cursor records = db.addressBook(filter);
    if (!records.isValid())
        return failed(records.errorText().isEmpty() ? db.lastError() : records.errorText());
    while (records.next())
        m_rows.append(records.row());
    // The loop ending does not prove that every row arrived, so the cursor is asked for an error
    // before the rows are used.
    if (records.hasError())
        return failed(records.errorText());
    sortAsListTitles(m_rows);
    if (id) {
        // An id that matches no record is not an error: the read succeeds with no rows, and the
        // field query is skipped.
        if (m_rows.isEmpty())
            return true;
        ReadResult<QList<Row>> fields = db.addressBookFields(*id);
        if (fields.failed())
            return failed(fields.error());
        m_fields.insert(*id, std::move(fields).value());
    } else {
        // One call brings the free fields of all records, already grouped by id, instead of one
        // query for each record.
        ReadResult<QHash<qint64, QList<Row>>> fields = db.allAddressBookFields();
        if (fields.failed())
            return failed(fields.error());
        m_fields = std::move(fields).value();
    }
    return true;
}

QString AddressBookReportSource::fieldCaption(const QString &name) const
{
    if (name == u"Birthday")
        return m_captions.birthday;
    if (name == u"EMail")
        return m_captions.email;
    if (name == u"Internet")
        return m_captions.internet;
    if (name == u"Photo")
        return m_captions.photo;
    if (name == u"Description")
        return m_captions.description;
    if (name == u"Title")
        return m_captions.title;
    // A free field has no caption of its own, so its name serves as one.
    return name;
}

const QList<Row> &AddressBookReportSource::currentFields() const
{
    // Gives records without free fields something to refer to, as the method returns a reference.
    static const QList<Row> none;
    // at() needs a valid index: callers check m_current against m_rows first.
    const auto it = m_fields.constFind(m_rows.at(m_current).id());
    return it == m_fields.cend() ? none : *it;
}

ReportValue AddressBookReportSource::fieldValue(const QString &name) const
{
    // setRecord() stores its index unchecked, so the range is tested here; with no rows even index
    // 0 falls outside.
    if (m_current < 0 || m_current >= m_rows.size())
        return ReportValue::keep();
    const Row &row = m_rows.at(m_current);
    if (name == u"Birthday") {
        const std::optional<Moment> birthday = row.optionalMoment(QStringLiteral("Birthday"));
        return ReportValue::plain(birthday ? QLocale().toString(birthday->date(), QLocale::ShortFormat) : QString());
    }
    if (name == u"Title")
        return ReportValue::plain(row.text(QStringLiteral("Title")));
    if (name == u"Internet")
        return linkLines(row.text(QStringLiteral("Internet")), webAddressUrl);
    // The report's name is "EMail" but the column is "Email"; the comparison above is
    // case-sensitive, so the two spellings can't be swapped.
    if (name == u"EMail")
        return linkLines(row.text(QStringLiteral("Email")), mailAddressUrl);
    if (name == u"Photo") {
        const QByteArray photo = row.blob(QStringLiteral("Photo"));
        return photo.isEmpty() ? ReportValue::plain(QString()) : ReportValue::picture(photo);
    }
    if (name == u"Description") {
        const QByteArray description = row.blob(QStringLiteral("Description"));
        return description.isEmpty() ? ReportValue::plain(QString()) : ReportValue::document(description);
    }
    // The first free field of that name wins. One named like a built-in field, such as "Title", is
    // never reached here, though customFields() still lists it.
    for (const Row &field : currentFields())
        if (field.text(QStringLiteral("FieldName")) == name)
            return ReportValue::lines(field.text(QStringLiteral("Contents")));
    return ReportValue::plain(QString());
}

std::optional<QList<std::pair<QString, QString>>> AddressBookReportSource::customFields() const
{
    QList<std::pair<QString, QString>> fields;
    if (m_current < 0 || m_current >= m_rows.size())
        return fields;
    for (const Row &field : currentFields())
        fields.append({field.text(QStringLiteral("FieldName")), field.text(QStringLiteral("Contents"))});
    return fields;
}
