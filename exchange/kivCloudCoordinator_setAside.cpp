// Cloud documents that cannot be read are set aside: the file stays in the container as it
// is (another installation may read it, or write a good one over it), the user is told once,
// and those same bytes are not read again. The list lives in the user defaults, so a later
// launch does not read the document again either; a document whose content changed is read
// anew.
//
// An entry is "name<TAB>size:crc32" of the bytes found unreadable, one per document name.
#include <zlib.h>

#include <algorithm>

#include "core/AppDelegate_Base.h"
#include "exchange/kivCloudCoordinator.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"

namespace cloudsetaside {

constexpr const char* kSetAsideKey = "zendrak.Plenvio:cloud_set_aside";
constexpr const char* kSetAsideReport =
    "The cloud document '%@' cannot be read: %@ It is left in the cloud folder as it is, and is read again when it "
    "changes.";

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
                                   const std::string& reason) {
    namespace sa = cloudsetaside;
    auto& defaults = platform::UserDefaults::standard();
    auto entries = defaults.stringArrayForKey(sa::kSetAsideKey).value_or(std::vector<std::string>{});
    std::erase_if(entries, [&](const std::string& e) { return sa::entryName(e) == name; });
    entries.push_back(name + "\t" + sa::fingerprint(bytes));
    defaults.setObject(entries, sa::kSetAsideKey);
    const std::string text = platform::format(platform::localized(sa::kSetAsideReport), name, reason);
    platform::log::warning(text);
    AppDelegate_Base::reportShared(text);
}
