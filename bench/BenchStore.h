#pragma once
// A fresh PLENVIO_HOME for a benchmark (emptied between iterations, removed at the end) and
// a base delegate over a new store in it, saving allowed: opened bare (openStore), or launched
// with its first content (launchStore).
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "core/AppDelegate_Base.h"
#include "platform/foundation/runtime/Reset.h"

namespace bench {

struct Home {
    explicit Home(const std::string& name) {
        dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        clear();
        setenv("PLENVIO_HOME", dir.c_str(), 1);
    }
    ~Home() {
        platform::resetProcessState();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;
    void clear() {
        platform::resetProcessState();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir);
    }
    std::filesystem::path dir;
};

inline std::shared_ptr<AppDelegate_Base> openStore() {
    auto d = AppDelegate_Base::create();
    d->beginBaseLaunch();
    d->loadState();
    d->setIsCanSave(true);
    return d;
}

// A store launched as the application launches it: its first content, with the system folders
// (the import folder among them), saving allowed.
inline std::shared_ptr<AppDelegate_Base> launchStore() {
    auto d = AppDelegate_Base::create();
    d->applicationDidFinishLaunchingBase();
    return d;
}

}  // namespace bench
