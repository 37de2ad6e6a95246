#pragma once
// Another process that holds a file's lock (flock) until it is let go or killed: the stand-in
// for a second copy of the application, or for any program that reaches the store without the
// hand-over. It opens the file itself, so it holds its own lock whatever this process holds.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/common/OtherProcessHold.h"

namespace plenvio_test {

class LockHolder : public OtherProcessHold {
public:
    explicit LockHolder(const std::string& path) {
        int ready[2] = {-1, -1};
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release_[1]);
            int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            char held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
            (void)!::write(ready[1], &held, 1);
            char byte = 0;
            (void)!::read(release_[0], &byte, 1);  // returns when the test lets go (or dies)
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char held = 0;
        held_ = pid_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 1;
        ::close(ready[0]);
    }
};

}  // namespace plenvio_test
