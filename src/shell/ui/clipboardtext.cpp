/*
 * Copies text to the clipboard and, for a secret, schedules its removal. The timer holds a digest
 * instead of the text, and clears only while both the hint and the digest still match.
 */
#include "shell/ui/clipboardtext.h"

#include "shell/settingsstore.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <algorithm>

namespace {
const QString secretHint = QStringLiteral("x-kde-passwordManagerHint");

// Only a digest of the secret is kept while it waits to be cleared.
QByteArray digestOf(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}
} // namespace

void copyPlainText(const QString &text, bool secret, int clearAfterSeconds)
{
    auto *data = new QMimeData;
    data->setText(text);
    if (secret)
        data->setData(secretHint, QByteArrayLiteral("secret"));
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership of data.
    clipboard->setMimeData(data);
    if (!secret || clearAfterSeconds <= 0)
        return;
    // The clipboard is the timer's context object, so the callback is dropped if it is destroyed
    // first.
    QTimer::singleShot(clearAfterSeconds * 1000, clipboard, [clipboard, digest = digestOf(text)] {
        const QMimeData *now = clipboard->mimeData();
        // Whatever was copied since stays.
        if (now && now->hasFormat(secretHint) && digestOf(now->text()) == digest)
            clipboard->clear();
    });
}

int secretClipboardSeconds(const SettingsStore &settings)
{
    // A negative setting becomes 0, which copyPlainText treats as no clearing.
    return std::max(0, settings.readInt(QStringLiteral("Passwords/ClipboardSeconds"), 30));
}
