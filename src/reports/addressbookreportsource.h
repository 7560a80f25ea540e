#pragma once

#include "data/dataset.h"
#include "reports/reportbuilder.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class Database;

// The field captions of the address-book print, looked up when made. While no language is
// loaded they keep their built-in texts ("EMail", "Date of Birth").
struct AddressBookReportCaptions
{
    QString reportTitle = QStringLiteral("Address Book");
    QString birthday = QStringLiteral("Date of Birth");
    QString email = QStringLiteral("EMail");
    QString internet = QStringLiteral("Internet");
    QString photo = QStringLiteral("Photo");
    QString description = QStringLiteral("Description");
    QString title = QStringLiteral("Title");
    static AddressBookReportCaptions translated();
};

// The address-book records of a print and their free fields. Read through its own bound
// queries: the address list on screen is never touched.
class AddressBookReportSource : public ReportFieldSource
{
public:
    explicit AddressBookReportSource(AddressBookReportCaptions captions = {}) : m_captions(std::move(captions)) {}

    // The record `id`, or with none every record of every folder by title, with their free
    // fields in RNo order. False with `error` when a read failed.
    bool read(Database &db, std::optional<qint64> id, QString *error = nullptr);

    QString reportTitle() const override { return m_captions.reportTitle; }
    int recordCount() const override { return int(m_rows.size()); }
    void setRecord(int index) override { m_current = index; }
    QString fieldCaption(const QString &name) const override;
    ReportValue fieldValue(const QString &name) const override;
    std::optional<QList<std::pair<QString, QString>>> customFields() const override;

private:
    const QList<Row> &currentFields() const;

    AddressBookReportCaptions m_captions;
    QList<Row> m_rows;
    QHash<qint64, QList<Row>> m_fields;
    int m_current = 0;
};
