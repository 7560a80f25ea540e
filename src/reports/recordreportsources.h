#pragma once

#include "data/dataset.h"
#include "reports/reportbuilder.h"

#include <QList>
#include <QString>

#include <optional>

class Database;
class PasswordVault;

// The field tables of the notes and passwords print dialogs. Captions are looked up when made;
// field captions taken from field labels drop one trailing ":" of a translation.

struct NotesReportCaptions
{
    QString reportTitle = QStringLiteral("Notes");
    QString title = QStringLiteral("Title");
    QString modified = QStringLiteral("Modified");
    QString text = QStringLiteral("Text");
    static NotesReportCaptions translated();
};

class NotesReportSource : public ReportFieldSource
{
public:
    enum SortColumn { ByTitle = 0, ByModified = 3 };

    explicit NotesReportSource(NotesReportCaptions captions = {}) : m_captions(std::move(captions)) {}

    // The note `id`, or with none every note of every folder, ascending by the list's sort column
    // (the title for any column but the date). False with `error` when the read failed.
    bool read(Database &db, std::optional<qint64> id, int sortColumn, QString *error = nullptr);

    QString reportTitle() const override { return m_captions.reportTitle; }
    int recordCount() const override { return int(m_rows.size()); }
    void setRecord(int index) override { m_current = index; }
    QString fieldCaption(const QString &name) const override;
    ReportValue fieldValue(const QString &name) const override;

private:
    NotesReportCaptions m_captions;
    QList<Row> m_rows;
    int m_current = 0;
};

struct PasswordsReportCaptions
{
    QString reportTitle = QStringLiteral("Passwords");
    QString title = QStringLiteral("Title");
    QString location = QStringLiteral("Location");
    QString userName = QStringLiteral("User Name");
    QString accountId = QStringLiteral("Account ID");
    QString password = QStringLiteral("Password");
    QString description = QStringLiteral("Description");
    static PasswordsReportCaptions translated();
};

class PasswordsReportSource : public ReportFieldSource
{
public:
    explicit PasswordsReportSource(PasswordsReportCaptions captions = {}) : m_captions(std::move(captions)) {}

    // The record `id`, or with none every record of every folder by title. Passwords are revealed
    // through `vault`: a locked vault prints "(locked)", a damaged value nothing.
    bool read(Database &db, const PasswordVault &vault, std::optional<qint64> id, QString *error = nullptr);
    // Some password could not be read back: the caller reports it once.
    bool sawDamagedPassword() const { return m_sawDamage; }

    QString reportTitle() const override { return m_captions.reportTitle; }
    int recordCount() const override { return int(m_rows.size()); }
    void setRecord(int index) override { m_current = index; }
    QString fieldCaption(const QString &name) const override;
    ReportValue fieldValue(const QString &name) const override;

private:
    struct Record
    {
        Row row;
        QString password;
    };
    PasswordsReportCaptions m_captions;
    QList<Record> m_rows;
    int m_current = 0;
    bool m_sawDamage = false;
};

// A translation of a field label without one trailing ":".
QString withoutTrailingColon(const QString &text);

// Rows with "ID" and "Title" in the order the record lists show them by title (ascending).
void sortAsListTitles(QList<Row> &rows);
