#pragma once

#include <QFile>
#include <QString>

// A user's file written in one step: the new content goes to a hidden temporary file beside the
// target, is flushed, checked and synced, and only then takes the target's place. Until commit()
// the old file stays whole; a failure or a kill never leaves it short or empty.
//
// The target is the file a symbolic link names (the link stays); an existing file the user may
// not write, or made read-only, is refused. A new file is owner-only, a replaced one keeps its
// mode (unless setModes() says otherwise). A kill leaves the temporary behind: the next write to
// the same target removes it (only names this writer gives, for that target).
//
// This is the program's only way to replace a file: Qt's QSaveFile renames its temporary over the
// target even when the last write into it failed.
class AtomicFile
{
public:
    enum class Modes {
        NewOwnerOnly,   // a new file owner-only, a replaced one keeps its mode
        OwnerOnly,      // always owner-only; a file system that cannot say so fails the write
        OwnerOnlyIfKept // always owner-only where the file system keeps modes (FAT sticks do not)
    };

    enum class Fault {
        None,
        DiskFull,          // no room (or the file would grow past the allowed size)
        FileReadOnly,      // the existing file may not be written
        FolderNotWritable, // no temporary file may be made in the target's folder
        DiskReadOnly,      // the disk is mounted read-only
        Other              // errorString() says what
    };

    explicit AtomicFile(const QString &target);
    // The target made of `bytes` in one call: opened, written, synced and read back from the disk
    // before it takes the target's place.
    static bool writeWhole(AtomicFile &file, const QByteArray &bytes);

    // Drops the temporary file unless it took the target's place.
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Checks the target, removes earlier leftovers and picks the temporary file's name, without
    // making it: for a writer that makes its file itself (temporaryPath()).
    bool prepare();
    // prepare(), then makes the temporary file (owner-only, empty) and opens it for write() or
    // device().
    bool open();
    // Buffered: a full disk may show only in commit().
    bool write(const QByteArray &bytes);
    QIODevice &device() { return m_file; }
    // For a writer that wrote through device() and saw a write fail: takes the cause and drops
    // what was written.
    void writeFailed();

    // The bytes reach the disk, then the temporary file takes the target's place; false (the old
    // file as it was) on any failure on the way.
    bool commit();
    void setModes(Modes modes) { m_modes = modes; }
    // False after a commit with Modes::OwnerOnlyIfKept onto a file system without modes.
    bool modesHeld() const { return m_modesHeld; }
    // Drops what was written; the target stays as it was.
    void cancel();

    // The file the content goes to in the end: the target with its links followed.
    const QString &finalPath() const { return m_final; }
    const QString &temporaryPath() const { return m_temporary; }
    Fault fault() const { return m_fault; }
    // The system's words for the failure, for a second line.
    const QString &errorString() const { return m_error; }

    // The file a write to `target` goes to: its links followed.
    static QString finalPathOf(const QString &target);
    // The temporary name a write to `target` (its final path) takes, less its random part and
    // suffix: "." + the file's name + ".ambrell-" (long names shortened to fit the file system's
    // limit).
    static QString temporaryPrefix(const QString &finalPath);
    // `name` when it takes at most `bytes` bytes on the disk; else its start and a hash of the
    // whole name ("~" and 8 hex digits), together `bytes` at most.
    static QString fitName(const QString &name, int bytes);
    // Whether `name` (in the target's folder) is a temporary file of this writer for `finalPath`.
    static bool isLeftoverOf(const QString &name, const QString &finalPath);
    // Whether an existing file is one the user may not write: no access, or made read-only (no
    // write permission for anyone, which holds even for the super-user).
    static bool isReadOnlyFile(const QString &path);

private:
    bool fail(Fault fault, const QString &error);
    bool commitChecked(const QByteArray *expected);
    bool readsBack(const QByteArray &expected) const;
    bool applyModes();
    bool failWithErrno(int error, Fault otherwise = Fault::Other);
    int writeErrno() const;
    void removeTemporary();

    QString m_target;
    QString m_final;
    QString m_temporary;
    QFile m_file;
    Fault m_fault = Fault::None;
    QString m_error;
    Modes m_modes = Modes::NewOwnerOnly;
    bool m_modesHeld = true;
    bool m_prepared = false;
    bool m_committed = false;
};
