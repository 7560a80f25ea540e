#include "reports/reportfiles.h"

#include "richtext/clipboard.h"
#include "richtext/hyperlinks.h"
#include "richtext/rtfwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextDocument>

namespace ReportFiles {

namespace {
bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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

bool saveRtf(const QTextDocument &document, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!RichText::RtfWriter::write(document, file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool saveHtml(const QTextDocument &document, const QString &fileName)
{
    const QFileInfo info(fileName);
    QDir folder = info.dir();
    const QString images = QStringLiteral("images");
    bool folderReady = false;
    RichText::HtmlOptions options;
    options.title = QStringLiteral("Ambrell Report");
    options.pictureSizes = true;
    options.linkAddress = [](const QString &tag) { return RichText::exportLinkAddress(tag); };
    // Named after the report, so that reports saved in one folder keep their own pictures.
    options.pictureSink = [&](const QByteArray &bytes, const QByteArray &format, int number) -> QString {
        if (!folderReady && !folder.exists(images) && !folder.mkpath(images))
            return {};
        folderReady = true;
        const QString name = images + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('_')
                             + QString::number(number) + QLatin1Char('.')
                             + (format == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(format));
        return writeFile(folder.filePath(name), bytes) ? name : QString();
    };
    const QString html = RichText::documentHtml(&document, options);
    if (html.isEmpty())
        return false;
    return writeFile(fileName, html.toUtf8());
}

bool save(const QTextDocument &document, const QString &fileName, Format format)
{
    return format == Format::Rtf ? saveRtf(document, fileName) : saveHtml(document, fileName);
}

} // namespace ReportFiles
