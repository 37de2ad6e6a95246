#pragma once
// A file that other programs write too, in place and in pieces, while this process reads it
// and replaces it. Rules that hold:
// - The file is read as an OutsideFile: a FIFO, a device or a folder in its place is Unreadable
//   (never opened in a way that blocks), and no more than the bound is ever read, also when
//   the file grows while it is read (TooLarge).
// - A reading is of one version of the file: its stamp (inode, size, modification time) is
//   the same before and after the bytes are read, or it is read again.
// - A text the caller does not take (half written by another program, or empty because it
//   was just truncated) is read again; only when the file has stood still for
//   settleInterval() (the same stamp and the same bytes) is it handed out as it stands, for
//   the caller to call damaged (or empty).
// - replace() puts a new text in place (through AtomicFile) only while the file is still the
//   version the caller read: the same stamp and the same bytes (a hash, since a coarse clock
//   can give two writes one time), checked right before the rename. Otherwise the caller
//   reads it again, applies its change again and retries.
#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class SharedFile {
public:
    struct Stamp {
        bool exists = false;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};

        static Stamp of(const std::string& path);
        bool operator==(const Stamp& o) const;
    };

    // One version of the file: its stamp and a hash of its bytes (nothing for a missing file).
    struct Version {
        Stamp stamp;
        std::size_t hash = 0;
        bool operator==(const Version& o) const { return stamp == o.stamp && hash == o.hash; }
    };

    struct Reading {
        enum class Outcome {
            Taken,       // the caller took the text
            StoodStill,  // the caller did not take it, and the file stood still
            Missing,     // there is no file
            TooLarge,    // larger than the bound: not read
            Unreadable,  // the system refused the read (`error`)
            Stopped,     // the wait was cut short before the file stood still
        };
        Outcome outcome = Outcome::Missing;
        std::string bytes;
        Version version;
        std::string error;
    };

    // `takes`: whether a text is whole. `wait`: waits that many seconds, false when the wait
    // was cut short (the process is stopping).
    static Reading read(const std::string& path, std::size_t maxBytes, const std::function<bool(std::string_view)>& takes,
                        const std::function<bool(double seconds)>& wait);

    // Whether the file is still `version` (a missing one: still missing).
    static bool isStill(const std::string& path, const Version& version);

    enum class Replaced { Yes, Changed, Failed };
    // Replaces the file with `text` while it is still `expected`. Yes: `written` is the new
    // version. Changed: the file is not what the caller read; nothing was written. Failed:
    // `error` says why.
    static Replaced replace(const std::string& path, std::string_view text, const Version& expected, Version& written,
                            std::string& error);

    static std::size_t hashOf(std::string_view bytes);

    // How long a file must stand still before a text that is not whole is taken as it stands
    // (1 s by default; tests shorten it). Undone by resetProcessState().
    static double settleInterval();
    static void setSettleInterval(double seconds);
    // Tests: called (on the reading thread) each time a reading is about to wait for the file
    // to stand still, so a test can write the file exactly then. Undone by resetProcessState().
    static void setWaitHook(std::function<void()> hook);
};

}  // namespace platform
