#pragma once
// How a file stats: its device, inode, size, and modification and change times to the
// nanosecond. Every write to a file, a rename over it and a copy put back over it change one of
// them (the change time moves with any write, and no program can set it), so two equal states
// of one path are the same file with the same bytes, as far as the file system can tell.
#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>

namespace platform {

struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};

    // The state of the regular file at `path`; nothing for anything else or a failed stat.
    static std::optional<FileState> of(const std::string& path);
    bool operator==(const FileState& o) const;
};

}  // namespace platform
