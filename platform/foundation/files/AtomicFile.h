#pragma once
// Writes a file so that a reader sees either the old contents whole or the new contents
// whole: the bytes go to a temporary file in the same folder (".NAME.XXXXXX", six random
// letters and digits), are flushed to disk, and the temporary file is renamed over the target.
// If anything fails before the rename, the temporary file is removed and the old file is
// untouched; a process killed before it leaves the temporary file, which removeLeftovers()
// takes away later. The new file has the mode of the regular file it replaces, else the usual
// one: created with 0666, which the kernel reduces by the umask, so that no write reads or
// changes the umask (one for the whole process, whatever thread writes). A link at the path is
// replaced, never followed.
//
// A temporary file is locked (flock) from just after it is made until it is renamed or removed:
// removeLeftovers() never takes a file a write of any process is still making.
#include <sys/stat.h>

#include <cstddef>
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

    // write() of a whole file that is to take the place of `target` later (putInPlace): it has
    // the mode of the regular file at `target` (the one it replaces then), else the usual one.
    static FileStatus writeToPutInPlace(const std::string& path, const std::string& target,
                                        const std::vector<std::uint8_t>& bytes);
    // Renames the file `written` (a whole file made beside the target) over `target`, durably.
    static FileStatus putInPlace(const std::string& written, const std::string& target);

    // Removes from `folder` (and, when `nested`, the folders in it) the temporary files of
    // writes that ended before their rename: names of the form above, regular files of this
    // user, that no write holds. For the folders only this program writes, where a name of that
    // form is one of its own; not for a folder others share (a cloud folder, a folder the user
    // picked). Answers how many it removed.
    static std::size_t removeLeftovers(const std::string& folder, bool nested = false);

    // Steps of a write at which a test can make it fail.
    enum class Stage { Created, Written, Synced, BeforeRename };
    // Tests: the hook is asked at each stage; returning true fails the write there, as the
    // system error `error` (an errno: ENOSPC for a full disk) would, or with a plain "injected
    // fault" when it is 0. Cleared by resetProcessState().
    static void setFaultHook(std::function<bool(Stage)> hook, int error = 0);
};

}  // namespace platform
