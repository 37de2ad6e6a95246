#pragma once
// A disk that fills up on demand, under SQLite: while a FaultyDisk lives, every connection
// opened goes through it (it is the default file system), and while it is full every write
// to a database file, its write-ahead log or its journal fails as a full disk fails
// (SQLITE_FULL), whatever the statement. Given a room instead, it fills as files grow: a write
// that would take a file past its end by more than the room left fails so, and a file cut
// shorter gives its bytes back. Reads, locks and the shared-memory index work as usual. Close
// the connections opened through it before it goes.
#include <sqlite3.h>

#include <atomic>
#include <optional>

namespace plenvio_test {

class FaultyDisk {
public:
    FaultyDisk() {
        real() = sqlite3_vfs_find(nullptr);
        vfs_ = *real();
        vfs_.zName = "plenvio-faulty-disk";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real()->szOsFile;
        vfs_.xOpen = &open;
        vfs_.pNext = nullptr;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultyDisk() {
        full() = false;
        room() = kUnlimited;
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real(), 1);
    }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    void setFull(bool isFull) { full() = isFull; }
    // Bytes the files may still grow by from now on; nothing: as much as the real disk takes.
    void setRoom(std::optional<sqlite3_int64> bytes) { room() = bytes ? *bytes : kUnlimited; }

private:
    struct File {
        sqlite3_file base;  // the real file's state follows
    };
    static sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1); }
    static sqlite3_vfs*& real() {
        static sqlite3_vfs* v = nullptr;
        return v;
    }
    static std::atomic<bool>& full() {
        static std::atomic<bool> f{false};
        return f;
    }
    static constexpr sqlite3_int64 kUnlimited = -1;
    static std::atomic<sqlite3_int64>& room() {
        static std::atomic<sqlite3_int64> r{kUnlimited};
        return r;
    }
    // Takes the room a write up to `end` grows the file by; NO when there is not as much left.
    static bool takeRoom(sqlite3_file* f, sqlite3_int64 end) {
        sqlite3_int64 size = 0;
        if (room() == kUnlimited || inner(f)->pMethods->xFileSize(inner(f), &size) != SQLITE_OK || end <= size) return true;
        if (end - size > room()) return false;
        room() -= end - size;
        return true;
    }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        sqlite3_file* in = inner(f);
        in->pMethods = nullptr;
        int rc = real()->xOpen(real(), name, in, flags, outFlags);
        f->pMethods = in->pMethods ? &methods() : nullptr;
        return rc;
    }

    static const sqlite3_io_methods& methods() {
        static const sqlite3_io_methods m = {
            3,
            [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); },
            [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return inner(f)->pMethods->xRead(inner(f), p, n, at); },
            [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
                if (full() || !takeRoom(f, at + n)) return SQLITE_FULL;
                return inner(f)->pMethods->xWrite(inner(f), p, n, at);
            },
            [](sqlite3_file* f, sqlite3_int64 size) {
                sqlite3_int64 before = 0;
                if (inner(f)->pMethods->xFileSize(inner(f), &before) != SQLITE_OK) before = size;
                const int rc = inner(f)->pMethods->xTruncate(inner(f), size);
                if (rc == SQLITE_OK && before > size && room() != kUnlimited) room() += before - size;
                return rc;
            },
            [](sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); },
            [](sqlite3_file* f, sqlite3_int64* size) { return inner(f)->pMethods->xFileSize(inner(f), size); },
            [](sqlite3_file* f, int lock) { return inner(f)->pMethods->xLock(inner(f), lock); },
            [](sqlite3_file* f, int lock) { return inner(f)->pMethods->xUnlock(inner(f), lock); },
            [](sqlite3_file* f, int* out) { return inner(f)->pMethods->xCheckReservedLock(inner(f), out); },
            [](sqlite3_file* f, int op, void* arg) { return inner(f)->pMethods->xFileControl(inner(f), op, arg); },
            [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); },
            [](sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); },
            [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
            },
            [](sqlite3_file* f, int offset, int n, int flags) { return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags); },
            [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); },
            [](sqlite3_file* f, int remove) { return inner(f)->pMethods->xShmUnmap(inner(f), remove); },
            [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
                return inner(f)->pMethods->xFetch(inner(f), at, n, out);
            },
            [](sqlite3_file* f, sqlite3_int64 at, void* p) { return inner(f)->pMethods->xUnfetch(inner(f), at, p); },
        };
        return m;
    }

    sqlite3_vfs vfs_{};
};

}  // namespace plenvio_test
