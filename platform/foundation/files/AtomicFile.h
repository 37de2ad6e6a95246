#pragma once
// Writes a file so that a reader sees either the old contents whole or the new contents
// whole: the bytes go to a temporary file in the same folder, are flushed to disk, and the
// temporary file is renamed over the target. If anything fails before the rename, the
// temporary file is removed and the old file is untouched.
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

    // Steps of a write at which a test can make it fail.
    enum class Stage { Created, Written, Synced, BeforeRename };
    // Tests: the hook is asked at each stage; returning true fails the write there.
    // Cleared by resetProcessState().
    static void setFaultHook(std::function<bool(Stage)> hook);
};

}  // namespace platform
