/*
 * Takes a regular file's stat fields as a snapshot and compares two snapshots field by field, to
 * tell whether a path still holds the same file.
 */
#include "platform/foundation/files/FileState.h"

#include <sys/stat.h>

namespace platform {

std::optional<FileState> FileState::of(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link yields its target's state.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileState{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool FileState::operator==(const FileState& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
}

}  // namespace platform
