/*
 * Keeps the unsaved edits of open editors as bytes and reads them back at a later start. A timer
 * drives publishStep, which watches a signature of the editors and hands the encoded edits to the
 * publisher once they have settled. writeNow reuses those bytes while the signature still matches
 * and encodes afresh otherwise. For both, empty bytes from currentBytes mean that nothing is
 * unsaved. takeKept decodes the file and compares its database with the one now in use.
 */
#include "shell/editrecovery.h"

#include "platform/quitsignals.h"
#include "shell/windowregistry.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTimer>

namespace {
constexpr char Magic[] = "Ambrell kept changes";
constexpr quint32 FormatVersion = 1;
// A kept file larger than this was not written by this program.
constexpr qint64 MaxFileSize = qint64(512) * 1024 * 1024;

// Resolves links, so two routes to one file compare equal. canonicalFilePath is empty for a file
// that does not exist, and the cleaned absolute path then stands in.
QString fileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}
} // namespace

QByteArray encodeRecovery(const RecoveryContents &contents)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The version is fixed here and in decodeRecovery, so a build with a later Qt still uses the
    // same layout.
    out.setVersion(QDataStream::Qt_6_4);
    out << QByteArray(Magic) << FormatVersion << contents.database << quint32(contents.edits.size());
    // Field order and widths must match the reads in decodeRecovery; a change to either needs a
    // new FormatVersion.
    for (const RecoveredEdit &edit : contents.edits)
        out << qint32(edit.kind) << edit.recordId << edit.ownerId << edit.title << edit.state;
    return bytes;
}

std::optional<RecoveryContents> decodeRecovery(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    QByteArray magic;
    quint32 version = 0;
    quint32 count = 0;
    RecoveryContents contents;
    in >> magic >> version >> contents.database >> count;
    if (in.status() != QDataStream::Ok || magic != Magic || version != FormatVersion)
        return std::nullopt;
    for (quint32 i = 0; i < count; ++i) {
        RecoveredEdit edit;
        qint32 kind = 0;
        in >> kind >> edit.recordId >> edit.ownerId >> edit.title >> edit.state;
        // The count comes from the file, so each edit is checked: a truncated file stops at the
        // first short read, and the edits already read are dropped with it.
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        // The cast takes any number, so only the listed kinds pass. A new kind must be added here,
        // or a file holding one is rejected whole.
        switch (RecordKind(kind)) {
        case RecordKind::Appointment:
        case RecordKind::Address:
        case RecordKind::Password:
        case RecordKind::Note: break;
        default: return std::nullopt;
        }
        edit.kind = RecordKind(kind);
        contents.edits.append(std::move(edit));
    }
    return contents;
}

EditRecovery::EditRecovery(const WindowRegistry &windows, QString filePath, std::function<QString()> databasePath,
                           QObject *parent)
    : QObject(parent), m_windows(windows), m_filePath(std::move(filePath)), m_databasePath(std::move(databasePath))
{
}

void EditRecovery::setPublisher(Publisher publisher)
{
    m_publisher = std::move(publisher);
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &EditRecovery::publishStep);
    timer->start(PublishMs);
}

EditRecovery::Signature EditRecovery::signature() const
{
    Signature signature;
    // The window is part of each pair, so opening or closing an editor changes the signature just
    // as a new stamp does.
    for (RecordWindow *editor : m_windows.openEditors())
        signature.append({editor->windowObject(), editor->editStamp()});
    return signature;
}

QList<RecoveredEdit> EditRecovery::unsavedEdits() const
{
    QList<RecoveredEdit> edits;
    for (RecordWindow *editor : m_windows.openEditors())
        if (std::optional<RecoveredEdit> edit = editor->unsavedEdit())
            edits.append(std::move(*edit));
    return edits;
}

QByteArray EditRecovery::currentBytes() const
{
    RecoveryContents contents;
    contents.edits = unsavedEdits();
    if (contents.edits.isEmpty())
        return {};
    contents.database = m_databasePath ? m_databasePath() : QString();
    return encodeRecovery(contents);
}

void EditRecovery::publishStep()
{
    // Taking a large document's stored form costs time: only once typing has paused for a step.
    const Signature now = signature();
    // With no editor open the first signature equals the still empty m_published; the flag lets
    // that first step publish all the same.
    if (m_publishedOnce && now == m_published)
        return;
    // A new signature is only noted. If typing stops just after one step, the next step notes it
    // and the one after publishes, about two seconds later.
    if (now != m_seen) {
        m_seen = now;
        return;
    }
    m_publishedBytes = currentBytes();
    m_published = now;
    m_publishedOnce = true;
    if (m_publisher)
        m_publisher(m_filePath, m_publishedBytes);
}

bool EditRecovery::writeNow()
{
    // The signature is taken again because the editors may have changed since the last publishing
    // step.
    const QByteArray bytes = m_publishedOnce && signature() == m_published ? m_publishedBytes : currentBytes();
    if (bytes.isEmpty() || m_filePath.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(m_filePath);
    const QByteArray temp = path + ".part";
    return writeOwnerOnlyFile(path.constData(), temp.constData(), bytes.constData(), size_t(bytes.size()));
}

QList<RecoveredEdit> EditRecovery::takeKept(const QString &filePath, const QString &database)
{
    const QFileInfo info(filePath);
    if (!info.exists())
        return {};
    QFile file(filePath);
    std::optional<RecoveryContents> contents;
    if (info.isFile() && !info.isSymLink() && info.size() <= MaxFileSize && file.open(QIODevice::ReadOnly))
        contents = decodeRecovery(file.readAll());
    file.close();
    // This return comes before the removal, so another database's file stays. A file that could
    // not be decoded goes on to be removed and yields no edits.
    if (contents && fileKey(contents->database) != fileKey(database))
        return {};
    QFile::remove(filePath);
    return contents ? contents->edits : QList<RecoveredEdit>{};
}
