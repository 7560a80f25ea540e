#include "platform/atomicfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int NameMax = 255;
// The random part (a 64-bit number in base 36) and the suffixes a temporary file may carry: a
// database written there gets a "-journal" beside it.
constexpr int RandomMax = 13;
// Before the random part: a name the user gave a file of their own never gets removed as ours.
const QString Marker = QStringLiteral("ambrell-");
const QString Suffix = QStringLiteral(".tmp");
const QString JournalSuffix = QStringLiteral("-journal");

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file a target names in the end: its links followed, as far as they go.
bool resolveLinks(const QString &target, QString *resolved)
{
    QFileInfo info(QFileInfo(target).absoluteFilePath());
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    *resolved = info.absoluteFilePath();
    return !info.isSymLink();
}

QString randomPart()
{
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

} // namespace

AtomicFile::AtomicFile(const QString &target) : m_target(target) {}

AtomicFile::~AtomicFile()
{
    if (!m_committed)
        removeTemporary();
}

QString AtomicFile::finalPathOf(const QString &target)
{
    QString resolved;
    resolveLinks(target, &resolved);
    return resolved;
}

QString AtomicFile::fitName(const QString &name, int bytes)
{
    if (QFile::encodeName(name).size() <= bytes)
        return name;
    // Shortened, with a hash of the whole name so that two long names alike at the start keep
    // apart.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(name), QCryptographicHash::Sha1).toHex().left(8));
    QString shortened = name;
    while (!shortened.isEmpty() && QFile::encodeName(shortened).size() > bytes - 1 - hash.size()) {
        shortened.chop(1);
        if (!shortened.isEmpty() && shortened.back().isHighSurrogate())
            shortened.chop(1);
    }
    return shortened + QLatin1Char('~') + hash;
}

QString AtomicFile::temporaryPrefix(const QString &finalPath)
{
    const int room = NameMax - 2 - int(Marker.size()) - RandomMax - int(Suffix.size()) - int(JournalSuffix.size());
    return QLatin1Char('.') + fitName(QFileInfo(finalPath).fileName(), room) + QLatin1Char('.') + Marker;
}

bool AtomicFile::isLeftoverOf(const QString &name, const QString &finalPath)
{
    const QString prefix = temporaryPrefix(finalPath);
    if (!name.startsWith(prefix))
        return false;
    QString middle = name.mid(prefix.size());
    if (middle.endsWith(JournalSuffix))
        middle.chop(JournalSuffix.size());
    if (!middle.endsWith(Suffix))
        return false;
    middle.chop(Suffix.size());
    return !middle.isEmpty() && middle.size() <= RandomMax
           && std::all_of(middle.cbegin(), middle.cend(), [](QChar c) {
                  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
              });
}

bool AtomicFile::isReadOnlyFile(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status;
    if (::stat(encoded.constData(), &status) != 0)
        return false;
    return ::access(encoded.constData(), W_OK) != 0 || (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool AtomicFile::fail(Fault fault, const QString &error)
{
    m_fault = fault;
    m_error = error;
    return false;
}

bool AtomicFile::failWithErrno(int error, Fault otherwise)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return fail(Fault::DiskFull, systemText(error));
    case EROFS:
        return fail(Fault::DiskReadOnly, systemText(error));
    default:
        return fail(otherwise, error ? systemText(error) : QString());
    }
}

bool AtomicFile::prepare()
{
    if (m_prepared)
        return true;
    m_fault = Fault::None;
    m_error.clear();
    if (!resolveLinks(m_target, &m_final))
        return failWithErrno(ELOOP);
    const QFileInfo info(m_final);
    if (info.exists()) {
        if (info.isDir())
            return failWithErrno(EISDIR);
        if (isReadOnlyFile(m_final))
            return fail(Fault::FileReadOnly, systemText(EACCES));
    }
    // What an earlier write to this target left when it was killed: a whole or a part of a file
    // the user never saw in place. Only the names this writer gives to this target.
    const QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names)
        if (isLeftoverOf(name, m_final))
            QFile::remove(folder.filePath(name));
    m_temporary = folder.filePath(temporaryPrefix(m_final) + randomPart() + Suffix);
    m_prepared = true;
    return true;
}

bool AtomicFile::open()
{
    if (!prepare())
        return false;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        fd = ::open(QFile::encodeName(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0 && errno == EEXIST)
            m_temporary = QFileInfo(m_temporary).absolutePath() + QLatin1Char('/') + temporaryPrefix(m_final)
                          + randomPart() + Suffix;
        else if (fd < 0)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        m_temporary.clear();
        return failWithErrno(error, error == EACCES || error == EPERM ? Fault::FolderNotWritable : Fault::Other);
    }
    if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        removeTemporary();
        return fail(Fault::Other, m_file.errorString());
    }
    return true;
}

bool AtomicFile::write(const QByteArray &bytes)
{
    errno = 0;
    if (m_file.write(bytes) == bytes.size() && m_file.error() == QFileDevice::NoError)
        return true;
    return failWithErrno(writeErrno());
}

void AtomicFile::writeFailed()
{
    failWithErrno(writeErrno());
    removeTemporary();
}

int AtomicFile::writeErrno() const
{
    // The file device does not always keep the system's cause: a disk with no room left says it.
    const int error = errno;
    const QStorageInfo disk(QFileInfo(m_final).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() == 0)
        return ENOSPC;
    return error ? error : EIO;
}

bool AtomicFile::writeWhole(AtomicFile &file, const QByteArray &bytes)
{
    return file.open() && file.write(bytes) && file.commitChecked(&bytes);
}

bool AtomicFile::commit() { return commitChecked(nullptr); }

bool AtomicFile::readsBack(const QByteArray &expected) const
{
    // Read unbuffered, and wiped after: the bytes may be a key.
    const int fd = ::open(QFile::encodeName(m_temporary).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    QByteArray read(expected.size() + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (ssize_t n = 1; n > 0 && got < read.size(); got += n) {
        n = ::read(fd, read.data() + got, size_t(read.size() - got));
        if (n < 0) {
            got = -1;
            break;
        }
    }
    ::close(fd);
    const bool same = got == expected.size() && std::memcmp(read.constData(), expected.constData(), size_t(got)) == 0;
    explicit_bzero(read.data(), size_t(read.size()));
    return same;
}

bool AtomicFile::applyModes()
{
    const QByteArray temporary = QFile::encodeName(m_temporary);
    struct stat old;
    const bool replacing = ::stat(QFile::encodeName(m_final).constData(), &old) == 0;
    // A file replaced keeps its mode; a new one is the user's alone.
    const mode_t mode = m_modes == Modes::NewOwnerOnly && replacing ? (old.st_mode & 07777) : (S_IRUSR | S_IWUSR);
    m_modesHeld = true;
    if (m_modes != Modes::OwnerOnlyIfKept)
        return ::chmod(temporary.constData(), mode) == 0;
    // FAT refuses the mode, or takes it and keeps its own: either way the file is written.
    struct stat now;
    m_modesHeld = ::chmod(temporary.constData(), mode) == 0 && ::stat(temporary.constData(), &now) == 0
                  && (now.st_mode & 07777) == mode;
    return true;
}

bool AtomicFile::commitChecked(const QByteArray *expected)
{
    if (m_committed)
        return true;
    if (m_temporary.isEmpty() || m_fault != Fault::None)
        return m_fault != Fault::None ? false : fail(Fault::Other, QString());
    const QByteArray temporary = QFile::encodeName(m_temporary);
    const QByteArray final = QFile::encodeName(m_final);
    const auto failHere = [this](int error) {
        failWithErrno(error);
        removeTemporary();
        return false;
    };
    // The bytes on the disk first: a full disk may show only now.
    errno = 0;
    if (m_file.isOpen()) {
        if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
            return failHere(writeErrno());
        if (::fsync(m_file.handle()) != 0)
            return failHere(errno);
        m_file.close();
    } else {
        // Written by another writer through the temporary's name.
        const int fd = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return failHere(errno);
        const bool synced = ::fsync(fd) == 0;
        const int error = errno;
        ::close(fd);
        if (!synced)
            return failHere(error);
    }
    if (expected && !readsBack(*expected))
        return failHere(EIO);
    if (!applyModes())
        return failHere(errno);
    if (std::rename(temporary.constData(), final.constData()) != 0)
        return failHere(errno);
    m_committed = true;
    QFile::remove(m_temporary + JournalSuffix);
    // The new name on the disk too, so that a power cut after "saved" keeps the new file.
    const int folder = ::open(QFile::encodeName(QFileInfo(m_final).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void AtomicFile::cancel()
{
    if (!m_committed)
        removeTemporary();
}

void AtomicFile::removeTemporary()
{
    if (m_file.isOpen())
        m_file.close();
    if (m_temporary.isEmpty())
        return;
    QFile::remove(m_temporary);
    QFile::remove(m_temporary + JournalSuffix);
}
