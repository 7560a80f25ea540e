#pragma once

#include "richtext/richdocument.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

// A report of a line of text, `text` after it, and two pictures of `color`.
inline void fillReport(QTextDocument *report, const QColor &color, const QString &text = {})
{
    RichText::prepareDocument(report);
    QTextCursor cursor(report);
    cursor.insertText(QStringLiteral("Password: s3cret "));
    for (int i = 0; i < 2; ++i) {
        QImage picture(20 + i, 10, QImage::Format_RGB32);
        picture.fill(color);
        RichText::insertPicture(cursor, picture);
    }
    cursor.insertText(text);
}

// The pictures a saved page shows, as a browser finds them: each "src" resolved against the page.
inline QStringList pictureFiles(const QString &page)
{
    static const QRegularExpression source(QStringLiteral("<img[^>]* src=\"([^\"]*)\""));
    const QUrl base = QUrl::fromLocalFile(page);
    QFile file(page);
    const QString html = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    QStringList files;
    for (auto it = source.globalMatch(html); it.hasNext();)
        files << base.resolved(QUrl(it.next().captured(1))).toLocalFile();
    return files;
}
