// The lock that keeps a second process from writing the store: shared inside one process,
// refused to another at once, free again when its holder is gone, never passed to programs
// this process starts.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "platform/foundation/runtime/FileLock.h"
#include "tests/common/LockHolder.h"
#include "tests/common/TestHome.h"

extern char** environ;

namespace filelocktest {

using platform::FileLock;

std::string lockFile() { return (plenvio_test::home() / "store.lock").string(); }

TEST(FileLock, HoldersInOneProcessShareOneLock) {
    auto first = FileLock::tryAcquire(lockFile());
    ASSERT_TRUE(first);
    // Another name for the same file is the same lock, not a second one that would refuse us.
    auto second = FileLock::tryAcquire((plenvio_test::home() / "." / "store.lock").string());
    EXPECT_EQ(second, first);
    first.reset();
    EXPECT_FALSE(plenvio_test::LockHolder(lockFile()).held()) << "the second holder keeps it";
    second.reset();
    EXPECT_TRUE(plenvio_test::LockHolder(lockFile()).held()) << "let go with the last holder";
}

TEST(FileLock, AnotherProcessIsRefusedAtOnceAndALockLeftByTheDeadIsTaken) {
    plenvio_test::LockHolder other(lockFile());
    ASSERT_TRUE(other.held());
    FileLock::Refusal why = FileLock::Refusal::None;
    std::string error;
    EXPECT_FALSE(FileLock::tryAcquire(lockFile(), &why, &error));
    EXPECT_EQ(why, FileLock::Refusal::HeldElsewhere);
    EXPECT_NE(error.find("another process"), std::string::npos) << error;

    other.release();  // its file stays behind
    ASSERT_TRUE(std::filesystem::exists(lockFile()));
    EXPECT_TRUE(FileLock::tryAcquire(lockFile(), &why));
    EXPECT_EQ(why, FileLock::Refusal::None);

    EXPECT_FALSE(FileLock::tryAcquire((plenvio_test::home() / "missing" / "x.lock").string(), &why, &error));
    EXPECT_EQ(why, FileLock::Refusal::CannotOpen);
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(FileLock, AProgramStartedWhileItIsHeldDoesNotKeepIt) {
    auto lock = FileLock::tryAcquire(lockFile());
    ASSERT_TRUE(lock);
    // A program that outlives the request (the desktop's opener, a mail program).
    std::string program = "/usr/bin/sleep", seconds = "60";
    char* argv[] = {program.data(), seconds.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
    lock.reset();
    EXPECT_TRUE(plenvio_test::LockHolder(lockFile()).held());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

}  // namespace filelocktest
