// Damage of the store met while the program runs, handled in one place (storeDamaged): a
// result of the store's connection that says the file is damaged, on any thread, and the check
// of every page that runs after a launch whose start passed over it (the stamp held, see
// core/StoreStamp.h). Damage found the store is written no more from that moment on: whatever
// saves next is refused, so nothing more lands in the damaged file.
//
// A damaged file gets one copy beside it, however often it is found (this start or a later one).
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "platform/foundation/database/PageCheck.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/text/Format.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDamagedCopyName = "kivbase-damaged-%li.sqlite";
constexpr const char* kWalSuffix = "-wal";
// After the launch, once the first screen is up: the page check the start passed over.
constexpr double kPageCheckDelay = 2.0;

// A file's size and change time, and its log's (an empty or missing log counts as none).
struct FileMark {
    std::uintmax_t size = 0, logSize = 0;
    fs::file_time_type changed{}, logChanged{};
    bool operator==(const FileMark&) const = default;
};

std::optional<FileMark> markOf(const fs::path& file) {
    std::error_code ec;
    FileMark m;
    m.size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    m.changed = fs::last_write_time(file, ec);
    if (ec) return std::nullopt;
    const fs::path log = file.string() + kWalSuffix;
    if (fs::exists(log, ec) && (m.logSize = fs::file_size(log, ec)) > 0 && !ec) m.logChanged = fs::last_write_time(log, ec);
    if (ec) m.logSize = 0;
    return m;
}

std::string firstPage(const fs::path& file) {
    constexpr std::size_t kPage = 4096;
    std::string bytes(kPage, '\0');
    std::ifstream in(file, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(kPage));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// Whether `copy` is a copy kept of `source` as it is now. A kept copy takes its source's change
// times, so the same sizes and times and the same first page (the header SQLite changes with
// every write) mean the same file; nothing past a page is read.
bool isKeptCopyOf(const fs::path& copy, const fs::path& source) {
    auto a = markOf(copy), b = markOf(source);
    return a && b && *a == *b && firstPage(copy) == firstPage(source);
}

}  // namespace

std::string AppDelegate_Base::keepDamagedCopy() {
    platform::DatabaseLock lock;  // nothing of ours writes the file during the copy
    const fs::path source(applicationDatabase());
    std::error_code ec;
    fs::path copy;
    for (int64_t n = 1;; ++n) {
        copy = source.parent_path() / platform::format(kDamagedCopyName, n);
        if (!fs::exists(copy, ec)) break;
        // Kept at an earlier start: one copy for one damaged file.
        if (isKeptCopyOf(copy, source)) return errortext::make(errortext::kCopyKept, copy.string());
    }
    const std::string log = source.string() + kWalSuffix, copyLog = copy.string() + kWalSuffix;
    fs::copy_file(source, copy, ec);
    // An empty log (a reader's) holds nothing worth keeping.
    if (!ec && fs::exists(log) && fs::file_size(log, ec) > 0) {
        fs::copy_file(log, copyLog, ec);
        if (!ec) fs::last_write_time(copyLog, fs::last_write_time(log, ec), ec);
    }
    if (!ec) fs::last_write_time(copy, fs::last_write_time(source, ec), ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(copy, ignored);
        fs::remove(copyLog, ignored);
        return errortext::make(errortext::kNoCopyKept, ec.message());
    }
    return errortext::make(errortext::kCopyKept, copy.string());
}

void AppDelegate_Base::watchForDamage() {
    std::weak_ptr<AppDelegate_Base> weak = weak_from_this();
    database_.setDamageHandler([weak](const platform::SqlResult& r) {
        if (auto self = weak.lock()) self->storeDamaged(r.message());
    });
}

void AppDelegate_Base::storeDamaged(const std::string& message) {
    // Every later step over a damaged page fails the same way and says nothing new.
    if (isStoreDamageKnown_.exchange(true)) return;
    // The database's own text is a detail: logged, never shown on its own.
    if (isReadOnly()) {
        platform::log::error("the database reported damage: " + message);
        return;
    }
    platform::DatabaseLock lock;  // a save under way ends first; none begins until it is marked
    database_.refuseWrites();
    const std::string copy = keepDamagedCopy();
    // The damage alert tells how to keep the work: a save refused from now on says it in the log.
    isWorkNotKeptShown_ = true;
    setReadOnly(errortext::make(errortext::kStoreDamagedWhileRunning, copy, applicationDatabase()),
                errortext::kCauseDamaged, message);
}

void AppDelegate_Base::schedulePageCheck() {
    if (!isPageCheckOwed_ || isReadOnly() || isStoreInMemory_ || !database_.isOpen()) return;
    isPageCheckOwed_ = false;
    std::weak_ptr<AppDelegate_Base> weak = weak_from_this();
    pageCheckTimer_ = platform::RunLoop::main().performAfterDelay(kPageCheckDelay, [weak] {
        auto self = weak.lock();
        if (!self || self->isReadOnly()) return;
        self->pageCheckTimer_.reset();
        self->pageCheck_ = std::make_shared<platform::PageCheck>(applicationDatabase(), [weak](const std::string& damage) {
            if (damage.empty()) {
                platform::log::info("the check of the store's pages found every page sound");
                return;
            }
            if (auto d = weak.lock()) d->storeDamaged("integrity check: " + damage);
        });
    });
}

void AppDelegate_Base::stopPageCheck() {
    if (pageCheckTimer_) pageCheckTimer_->invalidate();
    pageCheckTimer_.reset();
    if (pageCheck_) pageCheck_->stop();
    pageCheck_.reset();
}

void AppDelegate_Base::waitForPageCheck() {
    if (pageCheck_) pageCheck_->wait();
}
