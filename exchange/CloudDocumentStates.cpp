#include "exchange/CloudDocumentStates.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <mutex>
#include <unordered_set>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "exchange/CloudDocumentLedger.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/text/UUID.h"

namespace cloudstates {
namespace {

// Hex digits of the side name: enough that two installations never draw the same one.
constexpr size_t kSideLength = 16;
// Bodies of one state kept in a record: the one it came in and a few written of it here.
constexpr size_t kBodiesKept = 4;

std::mutex& statesMutex() {
    static std::mutex m;
    return m;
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
    if (!counts || !own) return std::nullopt;
    return Record{*counts, f[2], f[3], *own, f[5] == "1"};
}

std::vector<std::string> entries() {
    return platform::UserDefaults::standard().stringArrayForKey(kStatesKey).value_or(std::vector<std::string>{});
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
    const std::string entry = guid + "\t" + text(r->counts) + "\t" + r->signature + "\t" + r->bodies + "\t" +
                              std::to_string(r->ownMax) + "\t" + (r->changed ? "1" : "0");
    if (at != list.end() && *at == entry) return;
    if (at != list.end()) *at = entry;
    else list.push_back(entry);
    platform::UserDefaults::standard().setObject(list, kStatesKey);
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

}  // namespace

std::string text(const Counts& counts) {
    std::string out;
    for (const auto& [side, n] : counts) out += (out.empty() ? "" : ",") + side + "=" + std::to_string(n);
    return out;
}

std::optional<Counts> parse(const std::string& s) {
    Counts counts;
    if (s.empty()) return counts;
    size_t at = 0;
    for (;;) {
        const size_t comma = s.find(',', at);
        const std::string_view item(s.data() + at, (comma == std::string::npos ? s.size() : comma) - at);
        const size_t eq = item.find('=');
        if (eq == 0 || eq == std::string_view::npos) return std::nullopt;
        auto n = number(item.substr(eq + 1));
        if (!n || *n <= 0) return std::nullopt;
        if (!counts.emplace(std::string(item.substr(0, eq)), *n).second) return std::nullopt;
        if (comma == std::string::npos) return counts;
        at = comma + 1;
    }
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
    // Sums of counts stay far below the overflow: each count is one write.
    auto sum = [](const Counts& c) {
        int64_t s = 0;
        for (const auto& e : c) s += e.second;
        return s;
    };
    const int64_t sa = sum(a), sb = sum(b);
    if (sa != sb) return sa > sb;
    return text(a) > text(b);
}

std::string side() {
    static std::mutex m;
    std::lock_guard<std::mutex> guard(m);
    auto& defaults = platform::UserDefaults::standard();
    if (auto known = defaults.stringForKey(kSideKey); known && !known->empty()) return *known;
    std::string made;
    for (char c : platform::newUUIDString())
        if (c != '-' && made.size() < kSideLength) made += c;
    defaults.setObject(made, kSideKey);
    return made;
}

std::optional<Record> record(const std::string& guid) {
    std::lock_guard<std::mutex> guard(statesMutex());
    for (const auto& e : entries()) {
        auto f = fields(e);
        if (f[0] == guid) return decodeEntry(f);
    }
    return std::nullopt;
}

void setRecord(const std::string& guid, const Record& r) {
    std::lock_guard<std::mutex> guard(statesMutex());
    update(guid, [&](std::optional<Record>& held) { held = r; });
}

void markChanged(const std::string& guid) {
    std::lock_guard<std::mutex> guard(statesMutex());
    update(guid, [](std::optional<Record>& held) {
        if (!held) held.emplace();
        held->changed = true;
    });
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

std::string signatureOf(const std::shared_ptr<kivDiagramm>& d) {
    std::vector<std::string> lines;
    std::unordered_set<const kivDiagramm*> seen;
    addLines(d, lines, seen);
    // Order-free: a diagram read back from the store may list its members in another order.
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return clouddocuments::fingerprint(std::vector<uint8_t>(all.begin(), all.end()));
}

Counts currentCounts(Record& r, const std::string& signature) {
    if (r.signature == signature && !r.counts.empty()) return r.counts;
    const std::string me = side();
    const int64_t next = std::max(r.ownMax, countOf(r.counts, me)) + 1;
    r.counts[me] = next;
    r.ownMax = next;
    r.signature = signature;
    return r.counts;
}

}  // namespace cloudstates
