#include "reports/reportfiles.h"

#include "richtext/clipboard.h"
#include "richtext/hyperlinks.h"
#include "richtext/rtfwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace ReportFiles {

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool failed(const AtomicFile &file, Failure *failure)
{
    if (failure)
        *failure = {file.fault(), file.errorString()};
    return false;
}

// A report may hold every password in clear: a new file is made owner-only, as the exports are;
// a file replaced keeps its mode (AtomicFile).
bool writeFile(const QString &fileName, const QByteArray &bytes, Failure *failure)
{
    AtomicFile file(fileName);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    return failed(file, failure);
}

// "<stem><N>.<ext>"
bool isNumberedName(const QString &fileName, const QString &stem)
{
    if (!fileName.startsWith(stem))
        return false;
    const QString rest = fileName.mid(stem.size());
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot <= 0 || rest.indexOf(QLatin1Char('.'), dot + 1) >= 0)
        return false;
    return std::all_of(rest.begin(), rest.begin() + dot, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The report `base`'s pictures are "<base>.ambrell-<N>.<ext>": the fixed part tells them from
// the user's own files. A long base is shortened, so that a picture's name and the temporary
// name it is written under (AtomicFile) both fit the file system's limit.
QString pictureStem(const QString &base)
{
    const QString marker = QStringLiteral(".ambrell-");
    constexpr int PictureNameMax = 200;
    constexpr int NumberAndExtension = 10 + 5; // up to ten digits, ".jpeg"
    return AtomicFile::fitName(base, PictureNameMax - int(marker.size()) - NumberAndExtension) + marker;
}

bool isPictureOf(const QString &fileName, const QString &base) { return isNumberedName(fileName, pictureStem(base)); }

// As the pictures were named before they carried the fixed part: "<base>_<N>.<ext>". Only the
// page they belong to can tell them from the user's files.
bool isEarlierPictureOf(const QString &fileName, const QString &base)
{
    return isNumberedName(fileName, base + QLatin1Char('_'));
}

// The pictures a saved page shows from `images`, by file name.
QSet<QString> picturesShownBy(const QString &page, const QString &images)
{
    QSet<QString> names;
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly))
        return names;
    static const QRegularExpression source(QStringLiteral("<img[^>]* src=\"([^\"]*)\""));
    const QString html = QString::fromUtf8(file.readAll());
    const QString prefix = images + QLatin1Char('/');
    for (const QRegularExpressionMatch &match : source.globalMatch(html)) {
        const QString address = QUrl::fromPercentEncoding(match.captured(1).toUtf8());
        if (address.startsWith(prefix))
            names.insert(address.mid(prefix.size()));
    }
    return names;
}

// What a killed save of the report `base` left in its pictures folder: pictures no page of the
// report's name shows (the new ones written before the page was replaced, or old ones not yet
// removed after it) and the temporary files of pictures being written. Only files with the names
// this writer gives, which are owner-only; a page of the same name with another suffix keeps its
// own.
void removeLeftoverPictures(const QDir &folder, const QString &images, const QString &base)
{
    const QDir pictures(folder.filePath(images));
    if (!pictures.exists())
        return;
    QSet<QString> shown;
    for (const QString &page : folder.entryList(QDir::Files)) {
        const QString suffix = page.mid(base.size() + 1).toLower();
        if (page.startsWith(base + QLatin1Char('.')) && (suffix == QLatin1String("htm") || suffix == QLatin1String("html")))
            shown.unite(picturesShownBy(folder.filePath(page), images));
    }
    constexpr QFileDevice::Permissions Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                                | QFileDevice::WriteOther;
    for (const QString &name : pictures.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QString path = pictures.filePath(name);
        if (isPictureOf(name, base)) {
            if (!shown.contains(name) && !(QFileInfo(path).permissions() & Others))
                QFile::remove(path);
            continue;
        }
        // ".<picture>.ambrell-<random>.tmp"
        const qsizetype random = name.lastIndexOf(QLatin1Char('.'), -5);
        if (!name.startsWith(QLatin1Char('.')) || random <= 1)
            continue;
        const QString picture = name.mid(1, random - 1);
        if (isPictureOf(picture, base) && AtomicFile::isLeftoverOf(name, pictures.filePath(picture)))
            QFile::remove(path);
    }
}

} // namespace

QString extension(Format format)
{
    return format == Format::Rtf ? QStringLiteral(".rtf") : QStringLiteral(".htm");
}

QString withExtension(const QString &fileName, Format format)
{
    const int slash = int(qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\'))));
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    QString base = fileName;
    if (dot > slash) {
        const QString last = fileName.mid(dot);
        for (const char *known : {".rtf", ".htm", ".html"})
            if (last.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
                base = fileName.left(dot);
    }
    return base + extension(format);
}

bool formatOf(const QString &fileName, Format *format)
{
    if (fileName.endsWith(QLatin1String(".rtf"))) {
        *format = Format::Rtf;
        return true;
    }
    if (fileName.endsWith(QLatin1String(".htm"))) {
        *format = Format::Html;
        return true;
    }
    return false;
}

bool saveRtf(const QTextDocument &document, const QString &fileName, Failure *failure)
{
    AtomicFile file(fileName);
    if (!file.open())
        return failed(file, failure);
    if (!RichText::RtfWriter::write(document, file.device())) {
        file.writeFailed();
        return failed(file, failure);
    }
    return file.commit() || failed(file, failure);
}

bool saveHtml(const QTextDocument &document, const QString &linkedName, Failure *failure)
{
    // The pictures go beside the page a link names, where its addresses lead.
    const QString fileName = AtomicFile::finalPathOf(linkedName);
    const QFileInfo info(fileName);
    QDir folder = info.dir();
    const QString images = QStringLiteral("images");
    const QString base = info.completeBaseName();
    // A page that cannot be written is refused before any picture is.
    AtomicFile page(fileName);
    if (!page.prepare())
        return failed(page, failure);
    removeLeftoverPictures(folder, images, base);
    // The page and its pictures are replaced together: the new pictures take numbers the old
    // page does not use, the page is replaced, and only then do the old pictures go. Until the
    // page is in place the old one keeps all of its own.
    // A page of the same name with another suffix ("a.htm" beside "a.html") numbers its pictures
    // alike: only those the old page shows are its own.
    QSet<QString> taken;
    QStringList before;
    if (folder.exists(images)) {
        const QSet<QString> shown = picturesShownBy(fileName, images);
        const QStringList names = QDir(folder.filePath(images)).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : names) {
            const bool ours = isPictureOf(name, base);
            if (shown.contains(name) && (ours || isEarlierPictureOf(name, base)))
                before.append(name);
            if (ours)
                taken.insert(name.left(name.lastIndexOf(QLatin1Char('.'))));
        }
    }
    bool folderReady = false;
    bool folderMade = false;
    const QString stem = pictureStem(base);
    int lastNumber = 0;
    QStringList written;
    RichText::HtmlOptions options;
    options.title = QStringLiteral("Ambrell Report");
    options.pictureSizes = true;
    options.linkAddress = [](const QString &tag) { return RichText::exportLinkAddress(tag); };
    // Named after the report, so that reports saved in one folder keep their own pictures.
    options.pictureSink = [&](const QByteArray &bytes, const QByteArray &format, int) -> QString {
        if (!folderReady && !folder.exists(images)) {
            folderMade = folder.mkpath(images);
            if (!folderMade || !QFile::setPermissions(folder.filePath(images), OwnerOnly | QFileDevice::ExeOwner)) {
                if (failure)
                    *failure = {AtomicFile::Fault::FolderNotWritable, {}};
                return {};
            }
        }
        folderReady = true;
        QString numbered;
        do
            numbered = stem + QString::number(++lastNumber);
        while (taken.contains(numbered));
        const QString name = numbered + QLatin1Char('.') + (format == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(format));
        if (!writeFile(folder.filePath(images + QLatin1Char('/') + name), bytes, failure))
            return {};
        written.append(name);
        // The address as a browser reads it: "#", "?" and "%" in a report's name are no
        // fragment, query or escape there.
        return QString::fromLatin1(QUrl::toPercentEncoding(images + QLatin1Char('/') + name, "/"));
    };
    const QString html = RichText::documentHtml(&document, options);
    bool saved = !html.isEmpty();
    if (saved && !(page.open() && page.write(html.toUtf8()) && page.commit()))
        saved = failed(page, failure);
    QDir pictures(folder.filePath(images));
    // A failed save leaves the old report as it was; a saved one drops the pictures it replaced.
    for (const QString &name : saved ? before : written)
        pictures.remove(name);
    if (!saved && folderMade)
        folder.rmdir(images);
    return saved;
}

bool save(const QTextDocument &document, const QString &fileName, Format format, Failure *failure)
{
    return format == Format::Rtf ? saveRtf(document, fileName, failure) : saveHtml(document, fileName, failure);
}

} // namespace ReportFiles
