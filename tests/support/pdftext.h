#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The text of each page of a PDF as pdftotext lays it out; empty when it cannot be read.
inline QStringList pdfPageTexts(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(60000) || text.exitStatus() != QProcess::NormalExit || text.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

#include <QList>
#include <QRegularExpression>
#include <QRectF>

// A word of a PDF page as pdftotext -bbox places it, in points from the page's top left.
struct PdfWord
{
    int page = 0;   // from 1
    QString text;
    QRectF box;
};

// Every word of the PDF in reading order; empty when it cannot be read.
inline QList<PdfWord> pdfWords(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(60000) || text.exitStatus() != QProcess::NormalExit || text.exitCode() != 0)
        return {};
    static const QRegularExpression element(
        QStringLiteral("<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    const QString xhtml = QString::fromUtf8(text.readAllStandardOutput());
    for (auto it = element.globalMatch(xhtml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.append({page, m.captured(5), QRectF(topLeft, bottomRight)});
    }
    return words;
}

// The resolution each picture of the PDF is drawn at, as pdfimages -list gives it (x-ppi, y-ppi);
// pictures' masks are left out.
inline QList<QPointF> pdfPictureResolutions(const QString &pdf)
{
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!list.waitForFinished(60000) || list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0)
        return {};
    QList<QPointF> out;
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() >= 14 && fields.at(2) == QLatin1String("image"))
            out.append(QPointF(fields.at(12).toDouble(), fields.at(13).toDouble()));
    }
    return out;
}
