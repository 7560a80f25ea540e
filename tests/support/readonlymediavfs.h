#pragma once

// A SQLite file system over the default one on which the files of one folder sit on read-only
// media, as a mounted CD or a read-only share: nothing there may be created or opened for
// writing, a database there opens read-only, and its shared-memory file (which a database in
// write-ahead mode needs beside it) cannot be made. Root may write anywhere on a real disk, so
// a test shows read-only media this way. Connections opened while it is installed use it.

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <utility>

class ReadOnlyMediaVfs
{
public:
    // `folder`: an absolute path without a trailing slash.
    explicit ReadOnlyMediaVfs(std::string folder) : m_folder(std::move(folder) + '/')
    {
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "ambrell-read-only-media";
        m_vfs.szOsFile = int(sizeof(File)) + m_real->szOsFile;
        m_vfs.pAppData = this;
        m_vfs.xOpen = &ReadOnlyMediaVfs::open;
        m_vfs.xAccess = &ReadOnlyMediaVfs::access;
        m_vfs.xDelete = &ReadOnlyMediaVfs::remove;
        m_vfs.pNext = nullptr;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~ReadOnlyMediaVfs()
    {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(m_real, 1);
    }
    ReadOnlyMediaVfs(const ReadOnlyMediaVfs &) = delete;
    ReadOnlyMediaVfs &operator=(const ReadOnlyMediaVfs &) = delete;

private:
    struct File
    {
        sqlite3_file base;
        sqlite3_file *real; // the default file system's file, right behind this one
    };

    static sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real; }
    static ReadOnlyMediaVfs *self(sqlite3_vfs *vfs) { return static_cast<ReadOnlyMediaVfs *>(vfs->pAppData); }

    bool onMedia(const char *name) const { return name && std::strncmp(name, m_folder.c_str(), m_folder.size()) == 0; }

    static int open(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
    {
        ReadOnlyMediaVfs *me = self(vfs);
        auto *f = reinterpret_cast<File *>(file);
        std::memset(f, 0, sizeof(File));
        f->real = reinterpret_cast<sqlite3_file *>(f + 1);
        const bool media = me->onMedia(name);
        if (media && (flags & SQLITE_OPEN_CREATE) && !(flags & SQLITE_OPEN_MAIN_DB))
            return SQLITE_CANTOPEN; // a journal or write-ahead log cannot be made there
        if (media && (flags & SQLITE_OPEN_READWRITE))
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        const int rc = me->m_real->xOpen(me->m_real, name, f->real, flags, outFlags);
        if (f->real->pMethods)
            f->base.pMethods = media ? &mediaMethods() : &passMethods();
        return rc;
    }

    static int access(sqlite3_vfs *vfs, const char *name, int flags, int *out)
    {
        ReadOnlyMediaVfs *me = self(vfs);
        if (me->onMedia(name) && flags == SQLITE_ACCESS_READWRITE) {
            *out = 0;
            return SQLITE_OK;
        }
        return me->m_real->xAccess(me->m_real, name, flags, out);
    }

    static int remove(sqlite3_vfs *vfs, const char *name, int syncDir)
    {
        ReadOnlyMediaVfs *me = self(vfs);
        if (me->onMedia(name))
            return SQLITE_IOERR_DELETE;
        return me->m_real->xDelete(me->m_real, name, syncDir);
    }

    // As the default file system does when the shared-memory file beside the database can be
    // neither created nor found.
    static int shmMapRefused(sqlite3_file *, int, int, int, void volatile **) { return SQLITE_CANTOPEN; }

    static sqlite3_io_methods passing(bool media)
    {
        sqlite3_io_methods m = {
            2,
            [](sqlite3_file *f) { return real(f)->pMethods->xClose(real(f)); },
            [](sqlite3_file *f, void *data, int amount, sqlite3_int64 offset) {
                return real(f)->pMethods->xRead(real(f), data, amount, offset);
            },
            [](sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset) {
                return real(f)->pMethods->xWrite(real(f), data, amount, offset);
            },
            [](sqlite3_file *f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
            [](sqlite3_file *f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
            [](sqlite3_file *f, sqlite3_int64 *size) { return real(f)->pMethods->xFileSize(real(f), size); },
            [](sqlite3_file *f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
            [](sqlite3_file *f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
            [](sqlite3_file *f, int *out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
            [](sqlite3_file *f, int op, void *arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
            [](sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); },
            [](sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
            [](sqlite3_file *f, int page, int size, int extend, void volatile **out) {
                return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
            },
            [](sqlite3_file *f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            },
            [](sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); },
            [](sqlite3_file *f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
            nullptr, // memory-mapped reads need version 3
            nullptr,
        };
        if (media)
            m.xShmMap = &ReadOnlyMediaVfs::shmMapRefused;
        return m;
    }
    static const sqlite3_io_methods &passMethods()
    {
        static const sqlite3_io_methods m = passing(false);
        return m;
    }
    static const sqlite3_io_methods &mediaMethods()
    {
        static const sqlite3_io_methods m = passing(true);
        return m;
    }

    std::string m_folder;
    sqlite3_vfs *m_real = nullptr;
    sqlite3_vfs m_vfs{};
};
