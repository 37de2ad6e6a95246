#pragma once
// Writes a file so that a reader sees either the old contents whole or the new contents
// whole: the bytes go to a temporary file in the same folder, are flushed to disk, and the
// temporary file is renamed over the target. If anything fails before the rename, the
// temporary file is removed and the old file is untouched. The new file has the mode of the
// regular file it replaces, else the usual one (0666 less the umask); a link at the path is
// replaced, never followed.
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/files/FileStatus.h"

namespace platform {

class AtomicFile {
public:
    static FileStatus write(const std::string& path, const std::vector<std::uint8_t>& bytes);
    static FileStatus write(const std::string& path, std::string_view text);

    // A write that replaces the file only while it is still the one the caller knows (another
    // program may write it too, in place). `stillCurrent(path)` is asked of the target last,
    // right before the new file takes its place, and again of the replaced file just after (a
    // write another program began on it in between shows there; the replacement is then
    // undone). When it answers false the target stays (or becomes again) what it was,
    // `changed` is set and the write fails.
    struct Guard {
        std::function<bool(const std::string& path)> stillCurrent;
        bool changed = false;
        struct stat written {};  // the new file's status (inode, size, time) after a success
    };
    static FileStatus write(const std::string& path, std::string_view text, Guard& guard);

    // Steps of a write at which a test can make it fail.
    enum class Stage { Created, Written, Synced, BeforeRename };
    // Tests: the hook is asked at each stage; returning true fails the write there, as the
    // system error `error` (an errno: ENOSPC for a full disk) would, or with a plain "injected
    // fault" when it is 0. Cleared by resetProcessState().
    static void setFaultHook(std::function<bool(Stage)> hook, int error = 0);
};

}  // namespace platform
