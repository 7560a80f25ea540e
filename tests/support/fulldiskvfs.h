#pragma once

// A SQLite file system over the default one that answers chosen writes with SQLITE_FULL, as a
// disk that fills up does: connections opened while it is installed write through it. Writes may
// go on after the failed ones, as they would once SQLite has removed its journal and freed room.

#include <sqlite3.h>

#include <cstring>

class FullDiskVfs
{
public:
    // Installed as the default file system for new connections until destroyed.
    FullDiskVfs()
    {
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "ambrell-full-disk";
        m_vfs.szOsFile = int(sizeof(File)) + m_real->szOsFile;
        m_vfs.pAppData = this;
        m_vfs.xOpen = &FullDiskVfs::open;
        m_vfs.pNext = nullptr;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~FullDiskVfs()
    {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(m_real, 1);
    }
    FullDiskVfs(const FullDiskVfs &) = delete;
    FullDiskVfs &operator=(const FullDiskVfs &) = delete;

    // The write after `writes` more fails (database and journal files alike), and the `count` - 1
    // after it; -1 never.
    void failAfter(int writes, int count = 1)
    {
        m_failAt = writes < 0 ? -1 : m_writes + writes;
        m_failEnd = m_failAt + count;
    }
    int writes() const { return m_writes; }
    int failures() const { return m_failures; }

private:
    struct File
    {
        sqlite3_file base;
        FullDiskVfs *owner;
        sqlite3_file *real; // the default file system's file, right behind this one
    };

    static sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real; }

    static int open(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
    {
        auto *self = static_cast<FullDiskVfs *>(vfs->pAppData);
        auto *f = reinterpret_cast<File *>(file);
        std::memset(f, 0, sizeof(File));
        f->owner = self;
        f->real = reinterpret_cast<sqlite3_file *>(f + 1);
        const int rc = self->m_real->xOpen(self->m_real, name, f->real, flags, outFlags);
        f->base.pMethods = f->real->pMethods ? &methods() : nullptr;
        return rc;
    }

    static int write(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
    {
        FullDiskVfs *self = reinterpret_cast<File *>(file)->owner;
        const int at = self->m_writes++;
        if (self->m_failAt >= 0 && at >= self->m_failAt && at < self->m_failEnd) {
            ++self->m_failures;
            return SQLITE_FULL;
        }
        return real(file)->pMethods->xWrite(real(file), data, amount, offset);
    }

    static const sqlite3_io_methods &methods()
    {
        static const sqlite3_io_methods m = [] {
            sqlite3_io_methods m{};
            m.iVersion = 1;
            m.xClose = [](sqlite3_file *f) { return real(f)->pMethods->xClose(real(f)); };
            m.xRead = [](sqlite3_file *f, void *data, int amount, sqlite3_int64 offset) {
                return real(f)->pMethods->xRead(real(f), data, amount, offset);
            };
            m.xWrite = &FullDiskVfs::write;
            m.xTruncate = [](sqlite3_file *f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); };
            m.xSync = [](sqlite3_file *f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
            m.xFileSize = [](sqlite3_file *f, sqlite3_int64 *size) { return real(f)->pMethods->xFileSize(real(f), size); };
            m.xLock = [](sqlite3_file *f, int lock) { return real(f)->pMethods->xLock(real(f), lock); };
            m.xUnlock = [](sqlite3_file *f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); };
            m.xCheckReservedLock = [](sqlite3_file *f, int *out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); };
            m.xFileControl = [](sqlite3_file *f, int op, void *arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); };
            m.xSectorSize = [](sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); };
            m.xDeviceCharacteristics = [](sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
            return m;
        }();
        return m;
    }

    sqlite3_vfs *m_real = nullptr;
    sqlite3_vfs m_vfs{};
    int m_writes = 0;
    int m_failAt = -1;
    int m_failEnd = -1;
    int m_failures = 0;
};
