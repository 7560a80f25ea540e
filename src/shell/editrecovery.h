#pragma once

#include "shell/recordwindow.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class WindowRegistry;

// The kept changes of one run: the database they belong to and each editor's changes.
struct RecoveryContents
{
    QString database;
    QList<RecoveredEdit> edits;
};
QByteArray encodeRecovery(const RecoveryContents &contents);
// None when the bytes are not a kept-changes file of this form.
std::optional<RecoveryContents> decodeRecovery(const QByteArray &bytes);

// Keeps the unsaved changes of the open record editors for a run that is ended without asking (a
// bare SIGTERM or SIGHUP at log off or shut down). At the signal the GUI thread writes them with
// writeNow(); for a held event loop, the watchdog writes the last published copy, which is taken
// again a moment after the editors stop changing.
class EditRecovery : public QObject
{
    Q_OBJECT
public:
    static constexpr int PublishMs = 1000;
    using Publisher = std::function<void(const QString &path, const QByteArray &bytes)>;

    EditRecovery(const WindowRegistry &windows, QString filePath, std::function<QString()> databasePath,
                 QObject *parent = nullptr);

    const QString &filePath() const { return m_filePath; }
    // Where the copy for a held loop goes; publishing runs from then on.
    void setPublisher(Publisher publisher);
    // One publishing step (the timer's): publishes once the editors' changes have stayed the same
    // for a step.
    void publishStep();

    // The unsaved changes of every open editor, in the registry's order.
    QList<RecoveredEdit> unsavedEdits() const;
    // Writes the file (owner-only) now; false when nothing was unsaved (nothing is written then) or
    // the write failed.
    bool writeNow();

    // The changes kept for `database` at the end of an earlier run; the file is removed once read.
    // A file kept for another database stays for that database's next start.
    static QList<RecoveredEdit> takeKept(const QString &filePath, const QString &database);

private:
    using Signature = QList<std::pair<const QObject *, quint64>>;
    Signature signature() const;
    QByteArray currentBytes() const;

    const WindowRegistry &m_windows;
    QString m_filePath;
    std::function<QString()> m_databasePath;
    Publisher m_publisher;
    Signature m_published;
    Signature m_seen;
    QByteArray m_publishedBytes;
    bool m_publishedOnce = false;
};
