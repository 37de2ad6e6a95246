#pragma once
// Another program writing a database file: a fresh process (python3's sqlite3 module, not a
// fork of this one, whose open connections a child must not touch) opens the file, begins a
// write transaction (BEGIN IMMEDIATE) and changes a row, then holds the write lock until it
// is let go (it commits) or destroyed. The stand-in for a sync tool, a backup or a database
// browser that holds the store while the application works on it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/common/OtherProcessHold.h"

namespace plenvio_test {

class StoreWriter : public OtherProcessHold {
public:
    explicit StoreWriter(const std::string& path,
                         const std::string& change = "UPDATE kiv_settings SET settings_flags=settings_flags") {
        static const char* kScript =
            "import sqlite3, sys\n"
            "c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=0)\n"
            "c.execute('BEGIN IMMEDIATE')\n"
            "c.execute(sys.argv[2])\n"
            "sys.stdout.write('held\\n'); sys.stdout.flush()\n"
            "sys.stdin.read()\n"
            "c.execute('COMMIT')\n";
        int ready[2] = {-1, -1};
        // Close-on-exec: a program this process starts later must not keep the writer waiting.
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(release_[0], STDIN_FILENO);
            ::dup2(ready[1], STDOUT_FILENO);
            for (int fd : {ready[0], ready[1], release_[0], release_[1]}) ::close(fd);
            ::execlp("python3", "python3", "-c", kScript, path.c_str(), change.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char said[5] = {};
        held_ = pid_ > 0 && ::read(ready[0], said, 5) == 5 && std::string(said, 5) == "held\n";
        ::close(ready[0]);
    }
};

}  // namespace plenvio_test
