#pragma once
// A launched store for the fuzzers of the model's readers, in a home of its own under /tmp.
// Every so many inputs the store is dropped and a fresh one launched, so that what earlier
// inputs imported neither slows the run nor decides what later inputs meet.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/screens/ModelServices.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/time/Clock.h"

namespace fuzzstore {

inline constexpr int kInputsPerStore = 200;

// What an index of a diagram in memory disagrees with its lists on, empty when nothing does
// (kivDiagramm::verifyIndexes): checked after every input.
inline std::string indexProblems() {
    for (const auto& d : kivDiagramm::diagrammCache())
        if (d)
            if (std::string problem = d->verifyIndexes(); !problem.empty()) return problem;
    return {};
}

class Store {
public:
    Store() = default;
    ~Store() {
        delegate_.reset();
        std::error_code ec;
        if (!home_.empty()) std::filesystem::remove_all(home_, ec);
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Before an input: a fresh store when none is up or the last one served its share.
    AppDelegate_Base& next() {
        if (!delegate_ || ++served_ >= kInputsPerStore) relaunch();
        return *delegate_;
    }
    const std::filesystem::path& home() const { return home_; }

    // Writes `bytes` to a file of the home named `name` and answers its path.
    std::string write(const std::string& name, const uint8_t* bytes, size_t size) {
        const std::string path = (home_ / name).string();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        return path;
    }

private:
    void relaunch() {
        delegate_.reset();
        std::error_code ec;
        if (!home_.empty()) std::filesystem::remove_all(home_, ec);
        std::string pattern = (std::filesystem::temp_directory_path() / "plenvio-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        home_ = pattern;
        setenv("PLENVIO_HOME", home_.c_str(), 1);
        platform::resetProcessState();
        platform::Clock::set(1700000000.0);
        registerModelServices();
        delegate_ = AppDelegate_Base::create();
        delegate_->applicationDidFinishLaunchingBase();
        delegate_->setIsCanSave(true);
        served_ = 0;
    }

    std::shared_ptr<AppDelegate_Base> delegate_;
    std::filesystem::path home_;
    int served_ = 0;
};

}  // namespace fuzzstore
