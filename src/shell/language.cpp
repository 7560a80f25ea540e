/*
 * Lists the language files of a folder, loads one as the active text source and switches between
 * them. The constructor fills two parallel lists that translate between a language's name and its
 * file. The start-up choice and the later switch both go through apply(), which replaces the
 * table, the text source and the loaded name only after the new file has loaded.
 */
#include "shell/language.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

struct Entry
{
    QString name;
    QString fileName;
};

QList<Entry> listEntries(const QString &folder)
{
    // Hidden and system entries count too; "*.ln" matches regardless of case, as on the
    // file systems the language files come from.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.ln")},
                                                     QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    QList<Entry> entries;
    for (const QString &f : files)
        entries.append({f.left(f.size() - 3), f});
    // Names equal but for case are ordered by their characters, "Arabic" before "arabic", so the
    // result does not hang on the unsorted folder listing.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return entries;
}

qsizetype indexOfName(const QStringList &names, const QString &name)
{
    // Where file names are case-sensitive, names differing only in case can both be listed; the
    // exact one must win.
    const qsizetype exact = names.indexOf(name);
    if (exact >= 0)
        return exact;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

Language::Language(QString folder) : m_folder(std::move(folder))
{
    for (const Entry &e : listEntries(m_folder)) {
        m_names.append(e.name);
        m_fileNames.append(e.fileName);
    }
}

Language::~Language()
{
    // The active source is a plain pointer to this table, so it is withdrawn before the table is
    // destroyed. A source set by someone else is left alone.
    if (m_table && activeTextSource() == m_table.get())
        setActiveTextSource(nullptr);
}

QStringList Language::languageNames(const QString &folder)
{
    QStringList names;
    for (const Entry &e : listEntries(folder))
        names.append(e.name);
    return names;
}

QString Language::filePathOf(const QString &name) const
{
    const qsizetype at = indexOfName(m_names, name);
    // An unlisted name still gets a path, so a file added after start-up can be loaded by name.
    const QString fileName = at >= 0 ? m_fileNames[at] : name + QStringLiteral(".ln");
    return QDir(m_folder).filePath(fileName);
}

QString Language::nameOfPath(const QString &path) const
{
    const QString fileName = QFileInfo(path).fileName();
    const qsizetype at = m_fileNames.indexOf(fileName);
    return at >= 0 ? m_names[at] : fileName.left(fileName.size() - 3);
}

bool Language::apply(const QString &path, Translatable *mainWindow, QString *error)
{
    auto table = std::make_unique<LanguageTable>();
    if (!table->load(path, error, m_cacheFile))
        return false;
    // This destroys the previous table, which may still be the active source, so the next line
    // must follow before any text is looked up.
    m_table = std::move(table);
    setActiveTextSource(m_table.get());
    m_loadedName = nameOfPath(path);
    if (mainWindow)
        mainWindow->translateTexts();
    return true;
}

QString Language::chooseAtStartup(const QString &storedName, Translatable *mainWindow)
{
    // The listing is checked first because filePathOf would give a path for an unlisted name too.
    if (!storedName.isEmpty() && indexOfName(m_names, storedName) >= 0
        && apply(filePathOf(storedName), mainWindow))
        return m_loadedName;
    if (apply(filePathOf(QStringLiteral("English")), mainWindow))
        return m_loadedName;
    return {};
}

bool Language::switchTo(const QString &name, Translatable *mainWindow, const OpenTranslatableWindows &windows,
                        const std::function<void(const QString &)> &onLoaded)
{
    if (!apply(filePathOf(name), mainWindow))
        return false;
    // The main window is already translated by apply() at this point; the other open windows
    // follow after the callback.
    if (onLoaded)
        onLoaded(m_loadedName);
    retranslateOpenWindows(windows);
    return true;
}
