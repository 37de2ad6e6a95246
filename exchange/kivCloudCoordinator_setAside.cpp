// Cloud documents that cannot be read are set aside: the file stays in the container as it
// is (another installation may read it, or write a good one over it), the user is told once,
// and those same bytes are not read again. The list lives in the user defaults, so a later
// launch does not read the document again either; a document whose content changed is read
// anew.
//
// A document is called unreadable only once it has stood still: a tool that writes a file in
// place leaves it half-written for a while. The first failure of some bytes is only noted
// (and the document read again after kStandStill seconds); the same bytes failing again at
// least that long after are set aside. Bytes that change in the meantime start the wait anew,
// and a document read whole ends it.
//
// An entry is "name<TAB>size:crc32" of the bytes found unreadable, one per document name.
#include <zlib.h>

#include <algorithm>

#include "core/AppDelegate_Base.h"
#include "exchange/kivCloudCoordinator.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/Clock.h"

namespace cloudsetaside {

constexpr const char* kSetAsideKey = "zendrak.Plenvio:cloud_set_aside";
constexpr const char* kSetAsideReport =
    "The cloud document '%@' cannot be read: %@ It is left in the cloud folder as it is, and is read again when it "
    "changes.";
constexpr const char* kRefusedReport =
    "The cloud document of the shared folder \"%@\" ('%@') is not taken: %@ It is left in the cloud folder as it "
    "is, and is read again when it changes.";

std::string fingerprint(const std::vector<uint8_t>& bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // In pieces: crc32 takes a 32-bit length.
    for (size_t at = 0; at < bytes.size();) {
        const size_t piece = std::min<size_t>(bytes.size() - at, 1u << 30);
        crc = crc32(crc, bytes.data() + at, static_cast<uInt>(piece));
        at += piece;
    }
    return std::to_string(bytes.size()) + ":" + std::to_string(crc);
}

std::string entryName(const std::string& entry) { return entry.substr(0, entry.find('\t')); }

}  // namespace cloudsetaside

bool kivCloudCoordinator::isSetAside(const std::string& name, const std::vector<uint8_t>& bytes) {
    namespace sa = cloudsetaside;
    const auto entries = platform::UserDefaults::standard().stringArrayForKey(sa::kSetAsideKey);
    if (!entries) return false;
    const std::string wanted = name + "\t" + sa::fingerprint(bytes);
    return std::find(entries->begin(), entries->end(), wanted) != entries->end();
}

void kivCloudCoordinator::setAside(const std::string& name, const std::vector<uint8_t>& bytes,
                                   const std::string& reason, const std::string& folder) {
    namespace sa = cloudsetaside;
    auto& defaults = platform::UserDefaults::standard();
    auto entries = defaults.stringArrayForKey(sa::kSetAsideKey).value_or(std::vector<std::string>{});
    std::erase_if(entries, [&](const std::string& e) { return sa::entryName(e) == name; });
    entries.push_back(name + "\t" + sa::fingerprint(bytes));
    defaults.setObject(entries, sa::kSetAsideKey);
    const std::string text = folder.empty()
                                 ? platform::format(platform::localized(sa::kSetAsideReport), name, reason)
                                 : platform::format(platform::localized(sa::kRefusedReport), folder, name, reason);
    // The report goes to the log as well: once.
    AppDelegate_Base::reportShared(text);
}

bool kivCloudCoordinator::hasStoodStill(const std::string& name, const std::vector<uint8_t>& bytes) {
    namespace sa = cloudsetaside;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const std::string fp = sa::fingerprint(bytes);
    const double now = platform::Clock::now();
    auto at = unsettled_.find(name);
    if (at == unsettled_.end() || at->second.first != fp) {
        unsettled_[name] = {fp, now};
        return false;
    }
    if (now - at->second.second < kStandStill) return false;
    unsettled_.erase(at);
    return true;
}

void kivCloudCoordinator::forgetUnsettled(const std::string& name) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    unsettled_.erase(name);
}

void kivCloudCoordinator::readAgainLater(const std::string& url, std::function<void()> afterMerge) {
    std::weak_ptr<int> alive = alive_;
    platform::RunLoop::main().performAfterDelay(kStandStill, [this, alive, url, after = std::move(afterMerge)] {
        // Copies (conflict copies, names with a space) are the documents read with a step after.
        if (alive.lock()) takeDocument(url, static_cast<bool>(after), after);
    });
}
