#pragma once
// Watches folders for changes made by any process (inotify) and reports the changed names
// on its own thread. A folder is watched by its entries, so a file replaced by a rename
// (an atomic write) is seen as a change of its name. Events of one watcher reach the
// handler one at a time, in the order the kernel gave them.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class FolderWatcher {
public:
    enum class Change { Modified, Appeared, Removed };
    // folder: the watched folder as given to watch(); name: the entry's name in it.
    using Handler = std::function<void(const std::string& folder, const std::string& name, Change change)>;

    explicit FolderWatcher(Handler handler);
    ~FolderWatcher();  // stops the thread; no handler call runs after it returns
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // Adds a folder (it must exist). False, with the reason logged, when it cannot be watched.
    bool watch(const std::string& folder);
    bool isValid() const { return fd_ >= 0; }
    // Returns once every change the kernel recorded before the call has reached the handler
    // (at once when the watcher does not run). Not from within the handler.
    void flush();

private:
    void run();
    // Hands every event waiting now to the handler.
    void deliverPending(char* buffer, size_t size);

    Handler handler_;
    int fd_ = -1;
    int wake_[2] = {-1, -1};
    std::mutex mutex_;
    std::map<int, std::string> folders_;  // watch descriptor -> folder
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    // flush(): requests made and requests served, under flushMutex_.
    std::mutex flushMutex_;
    std::condition_variable flushed_;
    uint64_t flushAsked_ = 0, flushServed_ = 0;
};

}  // namespace platform
