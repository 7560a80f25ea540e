#include "shell/ui/clipboardtext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void copyPlainText(const QString &text, bool secret)
{
    auto *data = new QMimeData;
    data->setText(text);
    if (secret)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data);
}
