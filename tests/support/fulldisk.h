#pragma once

#include "filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A folder whose disk can be made full for a while. Two kinds: a small tmpfs mounted on it and
// filled to the last byte (needs the right to mount, which a container may lack), or, anywhere,
// a file-size limit on the whole process: of 0 bytes, a disk with no room as the program sees it
// (writes fail with EFBIG); of `room` bytes, a nearly full one, where a write gets that far and
// fails there, so a file written in place is cut to `room` bytes. Files made before whileFull()
// stay as they are.
class FullDisk
{
public:
    enum class Kind { Tmpfs, SizeLimit };

    explicit FullDisk(Kind kind, rlim_t room = 0) : m_kind(kind), m_room(room)
    {
        m_path = m_base.filePath(QStringLiteral("disk"));
        QDir().mkpath(m_path);
        if (kind == Kind::Tmpfs)
            m_mounted = ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, "size=512k,mode=0700") == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // Whether this machine lets the test mount a tmpfs.
    static bool canMount()
    {
        FullDisk probe(Kind::Tmpfs);
        return probe.isReady();
    }

    Kind kind() const { return m_kind; }
    rlim_t room() const { return m_room; }
    bool isReady() const { return m_base.isValid() && (m_kind == Kind::SizeLimit || m_mounted); }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + QLatin1Char('/') + name; }

    // Runs `write` while the disk has no room; returns what it returns.
    template <typename Write>
    auto whileFull(Write &&write)
    {
        fill();
        struct Emptied
        {
            FullDisk *disk;
            ~Emptied() { disk->empty(); }
        } emptied{this};
        return write();
    }

private:
    void fill()
    {
        if (m_kind == Kind::SizeLimit) {
            m_limit.emplace(m_room);
            return;
        }
        const QByteArray filler = QFile::encodeName(filePath(QStringLiteral(".filler")));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        static const char block[4096] = {};
        while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
        }
        // The last partial block too.
        while (fd >= 0 && ::write(fd, block, 1) > 0) {
        }
        if (fd >= 0)
            ::close(fd);
    }
    void empty()
    {
        m_limit.reset();
        if (m_kind == Kind::Tmpfs)
            QFile::remove(filePath(QStringLiteral(".filler")));
    }

    Kind m_kind;
    rlim_t m_room;
    QTemporaryDir m_base;
    QString m_path;
    bool m_mounted = false;
    std::optional<FileSizeLimit> m_limit;
};
