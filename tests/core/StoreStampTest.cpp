// The stamp of a store file left by a clean close holds only while nothing has touched the
// file: every way another program changes or replaces it, even with its times put back, and a
// log or journal beside it, makes the next start check its pages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/StoreStamp.h"
#include "platform/foundation/files/FileState.h"

namespace {

namespace fs = std::filesystem;

fs::path home() { return fs::path(std::getenv("PLENVIO_HOME")); }

void write(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A clean close's stamp of the file as it is now.
void keep(const fs::path& file) {
    const auto state = platform::FileState::of(file.string());
    ASSERT_TRUE(state) << file;
    storestamp::keep(file.string(), *state);
}

// Puts the file's access and modification times back to `was`.
void putTimesBack(const fs::path& file, const struct stat& was) {
    const timespec times[2] = {was.st_atim, was.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

TEST(StoreStamp, HoldsOnlyForTheFileAsItWasLeft) {
    const std::string bytes(8192, 'p');
    struct Case {
        const char* what;
        std::function<void(const fs::path&, const struct stat&)> change;
        bool holds;
    };
    const std::vector<Case> cases = {
        {"untouched", [](const fs::path&, const struct stat&) {}, true},
        {"read only", [](const fs::path& f, const struct stat&) { std::ifstream(f).get(); }, true},
        {"the same bytes written again, times put back",
         [&](const fs::path& f, const struct stat& was) {
             write(f, bytes);
             putTimesBack(f, was);
         },
         false},
        {"one page changed in place, times put back",
         [](const fs::path& f, const struct stat& was) {
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(4096);
             io.write("zz", 2);
             io.close();
             putTimesBack(f, was);
         },
         false},
        {"a copy renamed over it",
         [](const fs::path& f, const struct stat& was) {
             fs::copy_file(f, f.string() + ".copy");
             putTimesBack(f.string() + ".copy", was);
             fs::rename(f.string() + ".copy", f);
         },
         false},
        {"a log beside it", [](const fs::path& f, const struct stat&) { write(f.string() + "-wal", ""); }, false},
        {"a journal beside it", [](const fs::path& f, const struct stat&) { write(f.string() + "-journal", "j"); }, false},
        {"its mode changed",
         [](const fs::path& f, const struct stat&) { fs::permissions(f, fs::perms::others_write, fs::perm_options::add); },
         false},
    };
    for (const auto& c : cases) {
        const fs::path file = home() / (std::string("store-") + std::to_string(&c - cases.data()) + ".sqlite");
        write(file, bytes);
        keep(file);
        ASSERT_TRUE(storestamp::holds(file.string())) << c.what;
        struct stat was {};
        ASSERT_EQ(::stat(file.c_str(), &was), 0);
        c.change(file, was);
        EXPECT_EQ(storestamp::holds(file.string()), c.holds) << c.what;
    }
}

TEST(StoreStamp, IsKeptForOneFileAndDroppedWhenItCannotBeTaken) {
    const fs::path a = home() / "a.sqlite", b = home() / "b.sqlite";
    write(a, "a");
    write(b, "b");
    keep(a);
    EXPECT_TRUE(storestamp::holds(a.string()));
    EXPECT_FALSE(storestamp::holds(b.string()));
    EXPECT_FALSE(storestamp::holds((home() / "missing.sqlite").string()));

    // A file that cannot be stamped (a log beside it) drops the earlier stamp.
    write(b.string() + "-wal", "");
    keep(b);
    EXPECT_FALSE(storestamp::holds(a.string()));

    keep(a);
    storestamp::forget();
    EXPECT_FALSE(storestamp::holds(a.string()));

    // Written by another program after the close left it: the close's state is not stamped.
    keep(a);
    const auto left = platform::FileState::of(a.string());
    write(a, "a");
    storestamp::keep(a.string(), *left);
    EXPECT_FALSE(storestamp::holds(a.string()));

    // Not a regular file: it has no state to stamp.
    EXPECT_FALSE(platform::FileState::of(home().string()));
    EXPECT_FALSE(storestamp::holds(home().string()));
}

}  // namespace
