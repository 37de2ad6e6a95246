#include "exchange/CloudDocumentStates.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <unordered_set>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "exchange/CloudDocumentLedger.h"
#include "exchange/CloudPublishedMark.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/UUID.h"

namespace cloudstates {
namespace {

// Hex digits of the side name: enough that two installations never draw the same one.
constexpr size_t kSideLength = 16;
// Bodies of one state kept in a record: the one it came in and a few written of it here.
constexpr size_t kBodiesKept = 4;

// Where the machine keeps its identifier; the first that reads wins.
constexpr const char* kMachineIDFiles[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
constexpr uint64_t kMachineIDBytes = 256;

std::mutex& statesMutex() {
    static std::mutex m;
    return m;
}

// Taken before statesMutex() where both are held.
std::mutex& sideMutex() {
    static std::mutex m;
    return m;
}

bool isSideName(std::string_view name) {
    if (name.empty() || name.size() > kMaxSideName) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// One SIDE=N item of a counts text: its side, and its count (the largest value for digits past
// the range).
struct Item {
    std::string_view side;
    int64_t count = 0;
};

// The items of a counts text; nothing when it is not a list of NAME=DIGITS.
std::optional<std::vector<Item>> items(const std::string& s) {
    std::vector<Item> out;
    if (s.empty()) return out;
    size_t at = 0;
    for (;;) {
        const size_t comma = s.find(',', at);
        const std::string_view item(s.data() + at, (comma == std::string::npos ? s.size() : comma) - at);
        const size_t eq = item.find('=');
        if (eq == 0 || eq == std::string_view::npos) return std::nullopt;
        const std::string_view digits = item.substr(eq + 1);
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        int64_t n = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec == std::errc::result_out_of_range) n = std::numeric_limits<int64_t>::max();
        else if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        out.push_back({item.substr(0, eq), n});
        if (comma == std::string::npos) return out;
        at = comma + 1;
    }
}

std::string newSideName() {
    std::string made;
    for (char c : platform::newUUIDString())
        if (c != '-' && made.size() < kSideLength) made += c;
    return made;
}

std::string machineID() {
    for (const char* path : kMachineIDFiles) {
        auto got = platform::FileManager::contents(path, kMachineIDBytes);
        if (!got) continue;
        std::string id(got.value->begin(), got.value->end());
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        if (!id.empty()) return id;
    }
    return {};
}

std::filesystem::path configFolder() {
    return std::filesystem::path(platform::UserDefaults::standard().filePath()).parent_path();
}

std::string sideFilePath() { return (configFolder() / kSideFileName).string(); }
std::string stagedSideFilePath() { return (configFolder() / kStagedSideFileName).string(); }

// A name file as it stands (at `path`, by default the name file's): what it names, and where it
// is (the machine and the file's number); nothing when it cannot be read.
std::optional<std::pair<std::string, std::string>> sideFile(const std::string& path = sideFilePath()) {
    auto attributes = platform::FileManager::attributesOfItem(path);
    auto bytes = platform::FileManager::contents(path, kMaxSideName + 2);
    if (!attributes || !bytes) return std::nullopt;
    std::string name(bytes.value->begin(), bytes.value->end());
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return std::make_pair(name, machineID() + ":" + std::to_string(attributes.value->fileNumber));
}

// Under sideMutex(): the side is named `name`, in the defaults and in the name file. The new
// name file is written beside the old one first; the defaults take the name and the new file's
// place and are written at once; only then does the new file take the old one's place. So a
// kill at any moment leaves the name file and the defaults either as they were (a new file
// beside them goes at the next start) or naming the new file, which lies in its place or
// still beside it (the next start puts it in place: finishSideFile).
void placeSideFile(const std::string& name) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(name, kSideKey);
    const std::string text = name + "\n";
    const std::string staged = stagedSideFilePath();
    // With the mode of the name file it replaces (one the user made private stays so).
    auto written = platform::AtomicFile::writeToPutInPlace(staged, sideFilePath(),
                                                           std::vector<uint8_t>(text.begin(), text.end()));
    if (!written) platform::log::warning("Cannot write the cloud side file: " + written.error);
    const auto file = written ? sideFile(staged) : std::nullopt;
    if (file && file->first == name) defaults.setObject(file->second, kSidePlaceKey);
    else defaults.removeObjectForKey(kSidePlaceKey);
    if (!defaults.writePending()) {
        // The new file waits beside the old one until the defaults that name it are written.
        platform::log::warning("The cloud side file follows the settings once they are written");
        return;
    }
    if (!file) return;
    if (auto moved = platform::AtomicFile::putInPlace(staged, sideFilePath()); !moved)
        platform::log::warning("Cannot write the cloud side file: " + moved.error);
}

// Under sideMutex(), at a start: a name file that a kill left beside the name file before it
// took its place (it names this side, and the defaults keep its place, or its number is known
// to change at every start) takes its place now: the name was this side's own write, cut short.
// Any other file there is a write the defaults never took, and goes.
void finishSideFile(const std::string& name) {
    const std::string staged = stagedSideFilePath();
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(staged, ec))) return;
    auto& defaults = platform::UserDefaults::standard();
    const auto file = sideFile(staged);
    const auto place = defaults.stringForKey(kSidePlaceKey);
    const bool own = file && file->first == name && place &&
                     (*place == file->second || defaults.integerForKey(kSideMovesKey) >= kMovesUnstable);
    if (own) {
        const auto moved = platform::AtomicFile::putInPlace(staged, sideFilePath());
        if (moved) return;
        platform::log::warning("Cannot write the cloud side file: " + moved.error);
    }
    std::filesystem::remove(staged, ec);
}

// The store takes the new base GUID `base`, so that no record this side makes from now on has
// the GUID of a record another copy of the store makes; the defaults keep the base it took. The
// base was chosen before and kept in the defaults, written at once, as the one being taken
// (kSideIdentityTakenKey), so that a start after a kill that finds the store with it knows the
// store's own write (followIdentity). When the store cannot take it, what the defaults keep
// tells the next start to try again.
void takeIdentity(AppDelegate_Base& app, const std::string& base) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(app.renewBaseGUID(base) ? base : std::string(), kSideIdentityKey);
    defaults.removeObjectForKey(kSideIdentityTakenKey);
}

// The store takes a new base GUID (takeIdentity).
void renewIdentity() {
    auto app = AppDelegate_Base::sharedDelegate();
    if (!app || !app->baseGUID()) return;
    auto& defaults = platform::UserDefaults::standard();
    const std::string base = platform::newUUIDString();
    defaults.setObject(base, kSideIdentityTakenKey);
    defaults.writePending();
    takeIdentity(*app, base);
}

// At a start: a store whose base GUID is not the one this side last kept was put in place
// from elsewhere (or did not take a new base): it takes a new one. A store with the base this
// side was taking when it was killed took it: the defaults keep it.
void followIdentity() {
    auto app = AppDelegate_Base::sharedDelegate();
    if (!app || !app->baseGUID()) return;
    auto& defaults = platform::UserDefaults::standard();
    const auto kept = defaults.stringForKey(kSideIdentityKey);
    const auto taken = defaults.stringForKey(kSideIdentityTakenKey);
    if (taken) defaults.removeObjectForKey(kSideIdentityTakenKey);
    if (!kept || taken == app->baseGUID()) defaults.setObject(*app->baseGUID(), kSideIdentityKey);
    else if (*kept != *app->baseGUID()) renewIdentity();
}

// An entry of the records: GUID, counts, signature, bodies, own maximum, changed; split by tabs.
std::vector<std::string> fields(const std::string& entry) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t tab = entry.find('\t', at);
        out.push_back(entry.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) return out;
        at = tab + 1;
    }
}

std::optional<int64_t> number(std::string_view s) {
    int64_t n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return n;
}

std::optional<Record> decodeEntry(const std::vector<std::string>& f) {
    if (f.size() != 6) return std::nullopt;
    auto counts = parse(f[1]);
    auto own = number(f[4]);
    if (!counts || !own || *own < 0 || *own > kMaxCount) return std::nullopt;
    return Record{*counts, {}, f[2], f[3], *own, f[5] == "1"};
}

std::vector<std::string> entries() {
    return platform::UserDefaults::standard().stringArrayForKey(kStatesKey).value_or(std::vector<std::string>{});
}

std::string entryText(const std::string& guid, const Record& r) {
    return guid + "\t" + text(r.counts) + "\t" + r.signature + "\t" + r.bodies + "\t" + std::to_string(r.ownMax) +
           "\t" + (r.changed ? "1" : "0");
}

// Under statesMutex(): every record changed by `change`, stored once.
void updateAll(const std::function<void(Record&)>& change) {
    auto list = entries();
    bool changed = false;
    for (auto& e : list) {
        auto f = fields(e);
        auto r = decodeEntry(f);
        if (!r) continue;
        change(*r);
        const std::string again = entryText(f[0], *r);
        if (again == e) continue;
        e = again;
        changed = true;
    }
    if (changed) platform::UserDefaults::standard().setObject(list, kStatesKey);
}

// Under statesMutex().
void update(const std::string& guid, const std::function<void(std::optional<Record>&)>& change) {
    auto list = entries();
    auto at = std::find_if(list.begin(), list.end(), [&](const std::string& e) { return fields(e)[0] == guid; });
    std::optional<Record> r;
    if (at != list.end()) r = decodeEntry(fields(*at));
    const std::optional<Record> before = r;
    change(r);
    if (!r) return;
    const std::string entry = entryText(guid, *r);
    if (at != list.end() && *at == entry) return;
    if (at != list.end()) *at = entry;
    else list.push_back(entry);
    platform::UserDefaults::standard().setObject(list, kStatesKey);
}

// Under statesMutex(): the value a list of "GUID\tVALUE" entries under `list` keeps for `guid`.
std::optional<std::string> valueIn(const char* list, const std::string& guid) {
    const std::string key = guid + "\t";
    for (const auto& e : platform::UserDefaults::standard().stringArrayForKey(list).value_or(std::vector<std::string>{}))
        if (e.compare(0, key.size(), key) == 0) return e.substr(key.size());
    return std::nullopt;
}

// Under statesMutex(): `value` kept for `guid` in the list `list` (nothing: its entry goes).
void putIn(const char* list, const std::string& guid, const std::optional<std::string>& value) {
    auto& defaults = platform::UserDefaults::standard();
    auto held = defaults.stringArrayForKey(list).value_or(std::vector<std::string>{});
    const std::string key = guid + "\t";
    auto at = std::find_if(held.begin(), held.end(), [&](const std::string& e) { return e.compare(0, key.size(), key) == 0; });
    if (!value) {
        if (at == held.end()) return;
        held.erase(at);
    } else {
        const std::string entry = key + *value;
        if (at != held.end() && *at == entry) return;
        if (at != held.end()) *at = entry;
        else held.push_back(entry);
    }
    defaults.setObject(held, list);
}

// Under statesMutex(): the seen counts kept for `guid` (none where its counts fold nothing).
Counts keptSeen(const std::string& guid) {
    const auto kept = valueIn(kSeenKey, guid);
    return kept ? parse(*kept).value_or(Counts{}) : Counts{};
}

// Under statesMutex().
void keepSeen(const std::string& guid, const Counts& seen) {
    putIn(kSeenKey, guid, seen.empty() ? std::nullopt : std::optional<std::string>(text(seen)));
}

std::string timeText(const OptDate& d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d.value_or(0));
    return buf;
}

std::string rectText(const platform::Rect& r) {
    char buf[120];
    std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g %.17g", r.x, r.y, r.width, r.height);
    return buf;
}

void addLines(const std::shared_ptr<kivDiagramm>& d, std::vector<std::string>& lines,
              std::unordered_set<const kivDiagramm*>& seen) {
    if (!d || !seen.insert(d.get()).second) return;
    lines.push_back("D\t" + d->kivGUID().value_or("?") + "\t" + timeText(d->objectTimestamp()) + "\t" +
                    d->name().value_or("") + "\t" + d->description().value_or(""));
    for (const auto& o : d->kivObjects()) {
        lines.push_back("O\t" + o->kivGUID().value_or("?") + "\t" + std::to_string(o->kivType()) + "\t" +
                        timeText(o->objectTimestamp()) + "\t" + rectText(o->rect()) + "\t" + o->name().value_or(""));
        // A folder's contents are documents of their own.
        if (o->kivType() != ObjectTypeFolder && o->haveDrillDown()) addLines(o->drillDown(), lines, seen);
    }
    for (const auto& l : d->kivLinks()) {
        if (!l->from() || !l->to()) continue;
        lines.push_back("L\t" + l->from()->kivGUID().value_or("?") + "\t" + l->to()->kivGUID().value_or("?"));
    }
}

// A new side name, counting of its own from 1 again; the name file names it. With `base` (the
// side's history forked) the store owes that new base (takeIdentity), noted as owed and as the
// one being taken in the same write of the defaults as the name: a kill before the store takes
// it leaves it owed to the next start, one after leaves it taken.
std::string takeNewName(const std::string* base) {
    std::lock_guard<std::mutex> guard(sideMutex());
    const std::string made = newSideName();
    {
        std::lock_guard<std::mutex> states(statesMutex());
        updateAll([](Record& r) { r.ownMax = 0; });
    }
    if (base) {
        auto& defaults = platform::UserDefaults::standard();
        defaults.setObject(std::string(), kSideIdentityKey);
        defaults.setObject(*base, kSideIdentityTakenKey);
    }
    placeSideFile(made);
    return made;
}

// The signature of the earlier form: the names, places and change dates of the tree's records.
std::string earlierSignatureOf(const std::shared_ptr<kivDiagramm>& d) {
    std::vector<std::string> lines;
    std::unordered_set<const kivDiagramm*> seen;
    addLines(d, lines, seen);
    // Order-free: a diagram read back from the store may list its members in another order.
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return clouddocuments::fingerprint(std::vector<uint8_t>(all.begin(), all.end()));
}

}  // namespace

std::string text(const Counts& counts) {
    std::string out;
    for (const auto& [side, n] : counts) out += (out.empty() ? "" : ",") + side + "=" + std::to_string(n);
    return out;
}

std::optional<Counts> parse(const std::string& s) {
    auto list = items(s);
    if (!list || list->size() > kMaxSides) return std::nullopt;
    Counts counts;
    for (const auto& item : *list) {
        if (!isSideName(item.side) || item.count < 1 || item.count > kMaxCount) return std::nullopt;
        if (!counts.emplace(std::string(item.side), item.count).second) return std::nullopt;
    }
    return counts;
}

std::optional<std::string> outOfBounds(const std::string& s) {
    auto list = items(s);
    if (!list) return std::nullopt;
    if (list->size() > kMaxSides)
        return "it names " + std::to_string(list->size()) + " sides, more than " + std::to_string(kMaxSides) + ".";
    for (const auto& item : *list) {
        if (item.count > kMaxCount)
            return "it carries a change count beyond " + std::to_string(kMaxCount) + ".";
        if (!isSideName(item.side)) return "it carries a change count of a side whose name is not a short word.";
    }
    return std::nullopt;
}

bool holdsBody(const Record& r, const std::string& body) {
    for (size_t at = 0; at < r.bodies.size();) {
        const size_t comma = std::min(r.bodies.find(',', at), r.bodies.size());
        if (r.bodies.compare(at, comma - at, body) == 0) return true;
        at = comma + 1;
    }
    return false;
}

void addBody(Record& r, const std::string& body, bool sameState) {
    if (!sameState) r.bodies.clear();
    if (holdsBody(r, body)) return;
    r.bodies = r.bodies.empty() ? body : r.bodies + "," + body;
    // The oldest go first.
    while (std::count(r.bodies.begin(), r.bodies.end(), ',') >= static_cast<std::ptrdiff_t>(kBodiesKept))
        r.bodies.erase(0, r.bodies.find(',') + 1);
}

int64_t countOf(const Counts& counts, const std::string& s) {
    auto at = counts.find(s);
    return at == counts.end() ? 0 : at->second;
}

bool covers(const Counts& a, const Counts& b) {
    return std::all_of(b.begin(), b.end(), [&](const auto& e) { return countOf(a, e.first) >= e.second; });
}

bool outranks(const Counts& a, const Counts& b) {
    // Parsed counts are bounded, so their sums are far from the limit; counts made otherwise
    // saturate rather than wrap.
    auto sum = [](const Counts& c) {
        int64_t s = 0;
        for (const auto& e : c) {
            if (__builtin_add_overflow(s, e.second, &s)) return std::numeric_limits<int64_t>::max();
        }
        return s;
    };
    const int64_t sa = sum(a), sb = sum(b);
    if (sa != sb) return sa > sb;
    return text(a) > text(b);
}

std::string side() {
    std::lock_guard<std::mutex> guard(sideMutex());
    auto& defaults = platform::UserDefaults::standard();
    if (auto known = defaults.stringForKey(kSideKey); known && isSideName(*known)) return *known;
    const std::string made = newSideName();
    placeSideFile(made);
    return made;
}

bool followHome() {
    // Another copy runs on this data folder (this one could not take the store's lock): the
    // name file and the side are that copy's to check, and it may be writing them right now.
    if (auto app = AppDelegate_Base::sharedDelegate(); app && app->isStoreHeldElsewhere()) return false;
    const std::string name = side();
    bool forked = false;
    {
        std::lock_guard<std::mutex> guard(sideMutex());
        auto& defaults = platform::UserDefaults::standard();
        finishSideFile(name);
        const auto place = defaults.stringForKey(kSidePlaceKey);
        const auto file = sideFile();
        if (!place) {
            // Kept by an installation from before the name file: it is made now.
            if (!file || file->first != name) placeSideFile(name);
            else defaults.setObject(file->second, kSidePlaceKey);
        } else if (!file || file->first != name) {
            forked = true;
        } else if (*place != kUnstablePlace && file->second != *place) {
            // The file that names this side is another file: a copy of the folder, or a folder
            // whose files get new numbers at every start. Past a few starts in a row it is the
            // latter, and the number tells nothing any more.
            const int64_t moves = defaults.integerForKey(kSideMovesKey) + 1;
            defaults.setInteger(moves, kSideMovesKey);
            forked = moves < kMovesUnstable;
            if (!forked) {
                platform::log::warning(
                    "The cloud side file gets a new number at every start: a copied or restored data folder is "
                    "found by the cloud documents instead");
                defaults.setObject(std::string(kUnstablePlace), kSidePlaceKey);
            }
        } else if (defaults.integerForKey(kSideMovesKey) != 0) {
            defaults.setInteger(0, kSideMovesKey);
        }
    }
    if (forked) {
        platform::log::info("This installation's data was copied or put back: it counts its cloud changes under a new name");
        renewSide();
        return true;
    }
    followIdentity();
    // Put back in place, the name file as it was: the cloud folder tells.
    switch (cloudmark::follow()) {
        case cloudmark::Found::Nothing: return false;
        case cloudmark::Found::StoreBehind: renewIdentity(); return false;
        case cloudmark::Found::HomeBehind: renewSide(); return true;
    }
    return false;
}

std::string renewSide() {
    auto app = AppDelegate_Base::sharedDelegate();
    if (!app || !app->baseGUID()) return takeNewName(nullptr);
    const std::string base = platform::newUUIDString();
    const std::string made = takeNewName(&base);
    takeIdentity(*app, base);
    return made;
}

const Counts& seenOf(const Record& r) { return r.seen.empty() ? r.counts : r.seen; }

std::optional<Record> record(const std::string& guid) {
    std::lock_guard<std::mutex> guard(statesMutex());
    for (const auto& e : entries()) {
        auto f = fields(e);
        if (f[0] != guid) continue;
        auto r = decodeEntry(f);
        if (r) r->seen = keptSeen(guid);
        return r;
    }
    return std::nullopt;
}

void setRecord(const std::string& guid, const Record& r) {
    std::lock_guard<std::mutex> guard(statesMutex());
    update(guid, [&](std::optional<Record>& held) { held = r; });
    keepSeen(guid, r.seen == r.counts ? Counts{} : r.seen);
}

void markChanged(const std::string& guid) {
    std::lock_guard<std::mutex> guard(statesMutex());
    update(guid, [](std::optional<Record>& held) {
        if (!held) held.emplace();
        held->changed = true;
    });
}

std::vector<std::string> exchangedDocuments() {
    std::lock_guard<std::mutex> guard(statesMutex());
    std::vector<std::string> out;
    for (const auto& e : entries()) {
        auto f = fields(e);
        if (auto r = decodeEntry(f); r && !r->bodies.empty()) out.push_back(f[0]);
    }
    return out;
}

void unwritten(const std::string& guid, const std::string& body) {
    std::lock_guard<std::mutex> guard(statesMutex());
    update(guid, [&](std::optional<Record>& held) {
        if (!held) return;
        std::string kept;
        for (size_t at = 0; at < held->bodies.size();) {
            const size_t comma = std::min(held->bodies.find(',', at), held->bodies.size());
            const std::string one = held->bodies.substr(at, comma - at);
            if (one != body) kept += (kept.empty() ? "" : ",") + one;
            at = comma + 1;
        }
        held->bodies = kept;
        held->changed = true;
    });
}

bool followContainer(const std::string& identity) {
    std::lock_guard<std::mutex> guard(statesMutex());
    auto& defaults = platform::UserDefaults::standard();
    const auto known = defaults.stringForKey(kStatesContainerKey);
    if (known == identity) return false;
    defaults.setObject(identity, kStatesContainerKey);
    // No body of another container is known in this one; the counts keep their meaning.
    if (known) updateAll([](Record& r) { r.bodies.clear(); });
    return known.has_value();
}

std::optional<std::string> keptFor(const char* list, const std::string& guid) {
    std::lock_guard<std::mutex> guard(statesMutex());
    return valueIn(list, guid);
}

void keepFor(const char* list, const std::string& guid, const std::string& value) {
    std::lock_guard<std::mutex> guard(statesMutex());
    putIn(list, guid, value);
}

namespace {

const char* listKey(Mark list) { return list == Mark::Withdrawn ? kWithdrawnKey : kStoppedHereKey; }

}  // namespace

void mark(Mark list, const std::string& guid) {
    std::lock_guard<std::mutex> guard(statesMutex());
    auto& defaults = platform::UserDefaults::standard();
    auto held = defaults.stringArrayForKey(listKey(list)).value_or(std::vector<std::string>{});
    if (std::find(held.begin(), held.end(), guid) != held.end()) return;
    held.push_back(guid);
    if (held.size() > kWithdrawnKept) held.erase(held.begin(), held.end() - static_cast<std::ptrdiff_t>(kWithdrawnKept));
    defaults.setObject(held, listKey(list));
}

bool isMarked(Mark list, const std::string& guid) {
    std::lock_guard<std::mutex> guard(statesMutex());
    auto held = platform::UserDefaults::standard().stringArrayForKey(listKey(list));
    return held && std::find(held->begin(), held->end(), guid) != held->end();
}

void unmark(Mark list, const std::string& guid) {
    std::lock_guard<std::mutex> guard(statesMutex());
    auto& defaults = platform::UserDefaults::standard();
    auto held = defaults.stringArrayForKey(listKey(list));
    if (!held || std::erase(*held, guid) == 0) return;
    defaults.setObject(*held, listKey(list));
}

std::vector<std::string> changedDocuments() {
    std::lock_guard<std::mutex> guard(statesMutex());
    std::vector<std::string> out;
    for (const auto& e : entries()) {
        auto f = fields(e);
        if (auto r = decodeEntry(f); r && r->changed) out.push_back(f[0]);
    }
    return out;
}

void followSignature(Record& r, const std::shared_ptr<kivDiagramm>& d) {
    if (!d || r.signature.empty() || r.signature.rfind(kSignatureForm, 0) == 0) return;
    if (r.signature == earlierSignatureOf(d)) r.signature = signatureOf(d);
}

Counts folded(const Counts& counts, const std::string& keep) {
    Counts rest;
    int64_t sum = 0;
    for (const auto& [name, n] : counts) {
        if (name == keep) continue;
        rest.emplace(name, n);
        sum = std::min(sum + n, kMaxCount);
    }
    if (rest.size() < 2) return counts;
    // The name tells what was folded: two states folding the same counts carry the same entry.
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (char c : text(rest)) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "%s%016llx", kFoldPrefix, static_cast<unsigned long long>(hash));
    Counts out{{name, sum}};
    if (auto own = counts.find(keep); own != counts.end()) out.insert(*own);
    return out;
}

Counts seenCounts(const Counts& written, const std::optional<std::string>& seenText) {
    auto seen = seenText ? parse(*seenText) : std::nullopt;
    if (!seen || seen->empty() || *seen == written) return written;
    // Written by a side from its seen counts: its own entry kept, the others folded.
    for (const auto& entry : written)
        if (entry.first.rfind(kFoldPrefix, 0) != 0 && folded(*seen, entry.first) == written) return *seen;
    return written;
}

Counts currentCounts(Record& r, const std::string& signature) {
    if (r.signature == signature && !r.counts.empty()) return r.counts;
    std::string me = side();
    // The seen counts: a count of this side's own that a fold hides is counted on from.
    Counts seen = seenOf(r);
    int64_t next = std::max(r.ownMax, countOf(seen, me)) + 1;
    if (next > kMaxCount) {
        // Never past the bound: the side goes on under a new name.
        me = takeNewName(nullptr);
        next = 1;
    }
    seen[me] = next;
    r.ownMax = next;
    r.signature = signature;
    // Past what a reader takes the seen counts fold too, and what they hide is exact no more.
    if (seen.size() > kMaxSides) seen = folded(seen, me);
    r.counts = seen.size() > kFoldAbove ? folded(seen, me) : seen;
    r.seen = r.counts == seen ? Counts{} : std::move(seen);
    return r.counts;
}

}  // namespace cloudstates
