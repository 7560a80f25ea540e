#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// A report template: a data-packet file ("*.rep") whose first row holds the owner (the list it
// prints), the caption shown in the print dialogs and three sections, each the stored form of a
// rich-text document (empty value: an empty section). Placeholders in the sections are tagged
// text items ("Report Title", "Field Name", "Field Value") whose text names the field.
struct ReportTemplate
{
    QString owner;
    QString caption;
    QByteArray header;
    QByteArray details;
    QByteArray footer;
};

namespace ReportTemplates {

inline constexpr qint64 maxFileSize = 64ll * 1024 * 1024;

inline const QString addressBookOwner = QStringLiteral("Address Book");
inline const QString appointmentsOwner = QStringLiteral("Appointments");
inline const QString notesOwner = QStringLiteral("Notes");
inline const QString passwordsOwner = QStringLiteral("Passwords");

// The folder name under the resource folder.
inline const QString folderName = QStringLiteral("Templates.RPT");

// None when the file is too large, not a data packet, lacks one of the five fields, or a section
// is neither empty nor a stored document that loads as one.
std::optional<ReportTemplate> read(const QString &path);
bool write(const QString &path, const ReportTemplate &reportTemplate, QString *error = nullptr);

} // namespace ReportTemplates

// The templates of one owner in a folder: every "*.rep" (any case), by file name; owners are
// compared exactly. Unreadable and damaged files are left out.
class TemplateList
{
public:
    struct Entry
    {
        QString path;
        QString caption;
    };

    static TemplateList load(const QString &folder, const QString &owner);

    const QList<Entry> &entries() const & { return m_entries; }
    // A temporary list hands its entries over: a loop over load(...).entries() would otherwise
    // walk a list that is gone before the loop starts.
    QList<Entry> entries() && { return std::move(m_entries); }
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    QList<Entry> m_entries;
};
