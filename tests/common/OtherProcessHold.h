#pragma once
// What a test helper's child process holds (a lock, a write transaction) until the test lets
// go: the child waits for the release pipe to close, then ends. Subclasses start the child and
// set held_ from what it reported.
#include <sys/wait.h>
#include <unistd.h>

namespace plenvio_test {

class OtherProcessHold {
public:
    OtherProcessHold() = default;
    ~OtherProcessHold() { release(); }
    OtherProcessHold(const OtherProcessHold&) = delete;
    OtherProcessHold& operator=(const OtherProcessHold&) = delete;

    // Whether the other process holds what it was started for.
    bool held() const { return held_; }
    pid_t pid() const { return pid_; }
    // The other process lets go and ends.
    void release() {
        if (pid_ <= 0) return;
        ::close(release_[1]);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

protected:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
};

}  // namespace plenvio_test
