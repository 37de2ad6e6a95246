// A defaults object holds its file's root dictionary as the binary list last read or written,
// read in place, with the changes since (DefaultsDictionary.h), loaded on first use. Changes
// are gathered: the file is encoded and rewritten atomically once at the end of the main
// loop's turn that made them (once for the 27 settings a start changes, where each of them
// used to re-encode a file of another program's 100,000 keys).
//
// Reading data from outside (the file may be damaged, or written by another program): a
// binary file is read in place by BinaryPlistReader, which checks every offset, count and
// reference; an XML file is read by libplist and encoded once as a binary list. Both are
// looked at before (checkBinaryPlistShape, checkXmlPlistShape): nesting and the values they
// expand to are bounded, cycles refused, and XML text that libplist's binary form would cut
// (ill-formed UTF-8, NUL) is not read, so that what is read is written back as it stood.
// Strings are given to callers only without NUL and as valid UTF-8.
//
// The file lies in the user's folder, where any program may put anything (a FIFO, a link to a
// device, a sparse file of gigabytes): it is read as an outside file, bounded before a byte is
// read (kMaxFileBytes). A file that cannot be read is never written over: the next write first
// moves it aside (".damaged", or ".too-large" for one past the bound), and writes nothing while
// it cannot be moved.
//
// A file that is read can always be written back with the program's settings: the writer
// checks what it wrote with the reader's own check, and a write that would pass a bound leaves
// out other programs' entries that take the most room, then, only if its own alone pass it,
// the program's (DefaultsTrim.h), after the file as it stood is copied aside (".too-large");
// only a value that alone passes a bound is not stored. A write that cannot keep that copy (a
// full disk) is not made, and says why.
//
// Copies kept aside have a ceiling (KeptCopies.h): at most three of each kind beside a file,
// ".too-large" and ".damaged" the first of them, "-2" and "-3" the newest; past it the oldest
// after the first goes, so the file as it was before anything was left out or moved away and
// the latest states stay. A copy made is at most the 16 MB bound (a file moved aside takes no
// more room than it took), and the trim leaves the program's own entries room to grow, so a
// file near the bound is not trimmed and copied at every write.
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/log/Log.h"

#include <plist/plist.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "platform/foundation/archives/BinaryPlistCheck.h"
#include "platform/foundation/archives/DefaultsTrim.h"
#include "platform/foundation/archives/XmlPlistCheck.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/KeptCopies.h"
#include "platform/foundation/files/OutsideFile.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"

namespace platform {

using Value = DefaultsDictionary::Value;

struct UserDefaults::Store {
    DefaultsDictionary values;
    std::string path;
    bool pending = false;    // changes not written yet (or a write failed): the next write makes them
    bool failing = false;    // the last write failed; the failure handler was told
    bool damaged = false;    // the file on disk could not be read; kept aside at the next write
    bool tooLarge = false;   // ... because it is past kMaxFileBytes or expands past kMaxValues
    std::set<std::string> set;  // keys the program set or removed since the load: its own
    bool refused = false;    // a value was not stored: the next change writes, clearing the error
    std::string error;
    int errorCode = 0;       // the system's error number behind the last failed write
};

namespace {

constexpr const char* kStandardFile = "defaults.plist";
constexpr const char* kSuiteFolder = "suites";
constexpr const char* kSuiteExtension = ".plist";
constexpr std::size_t kMaxSuiteNameBytes = 200;
constexpr const char* kDamagedSuffix = ".damaged";
constexpr const char* kTooLargeSuffix = ".too-large";

struct Registry {
    std::mutex mutex;
    std::unique_ptr<UserDefaults> standard;
    std::map<std::string, std::shared_ptr<UserDefaults>> suites;
};

Registry& registry() {
    static Registry r;
    return r;
}

bool validKey(const std::string& key) { return key.find('\0') == std::string::npos; }

bool validUtf8(const char* s, std::size_t length) {
    if (length > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(s);
    const auto n = static_cast<int32_t>(length);
    for (int32_t i = 0; i < n;) {
        UChar32 c;
        U8_NEXT(bytes, i, n, c);
        if (c <= 0) return false;  // invalid sequence or NUL
    }
    return true;
}

bool validUtf8(const std::string& s) { return validUtf8(s.data(), s.size()); }

// The text of a value, or nothing when it is not clean text.
std::optional<std::string> stringOf(const std::optional<Value>& value) {
    const std::string* s = value ? std::get_if<std::string>(&*value) : nullptr;
    if (!s || !validUtf8(*s)) return std::nullopt;
    return *s;
}

// A number (boolean, integer or real): integers exact (booleans as 0 and 1; negative values
// are stored two's complement), reals as they are. Nothing for any other value.
struct Number {
    bool isReal = false;
    std::int64_t integer = 0;
    double real = 0;
};

std::optional<Number> numberOf(const std::optional<Value>& value) {
    if (!value) return std::nullopt;
    if (const bool* b = std::get_if<bool>(&*value)) return Number{false, *b ? 1 : 0, 0};
    if (const std::int64_t* i = std::get_if<std::int64_t>(&*value)) return Number{false, *i, 0};
    if (const double* r = std::get_if<double>(&*value)) return Number{true, 0, *r};
    return std::nullopt;
}

bool isSuiteName(const std::string& name) {
    if (name.empty() || name.size() > kMaxSuiteNameBytes || name[0] == '.') return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    }
    return validUtf8(name.data(), name.size());
}

void report(const std::string& message) { log::warning("UserDefaults: " + message); }

// A key as a message names it: its first bytes (a key may be megabytes long), cut where a
// character begins, and control characters as '?'.
std::string shownKey(std::string_view key) {
    constexpr std::size_t kShownBytes = 40;
    std::size_t cut = std::min(key.size(), kShownBytes);
    while (cut < key.size() && cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;
    std::string shown;
    for (char c : key.substr(0, cut)) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return cut < key.size() ? shown + "..." : shown;
}

// Why the reader would refuse `list` (a binary list), or empty when it reads it: the reader's
// own check, so that the writer's bounds are the reader's.
std::string refusal(const std::vector<std::uint8_t>& list) {
    if (list.size() > UserDefaults::kMaxFileBytes)
        return "it would be larger than " + std::to_string(UserDefaults::kMaxFileBytes >> 20) + " MB";
    return archive_format::checkBinaryPlistShape(list.data(), list.size(), UserDefaults::kMaxValues);
}

// An XML list (checked) as a binary list; empty when libplist reads no dictionary from it.
std::vector<std::uint8_t> binaryOfXml(const std::vector<std::uint8_t>& xml) {
    plist_t parsed = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(xml.data()), static_cast<uint32_t>(xml.size()), &parsed);
    std::vector<std::uint8_t> out;
    if (parsed && plist_get_node_type(parsed) == PLIST_DICT) {
        char* bin = nullptr;
        uint32_t length = 0;
        plist_to_bin(parsed, &bin, &length);
        if (bin) out.assign(reinterpret_cast<std::uint8_t*>(bin), reinterpret_cast<std::uint8_t*>(bin) + length);
        plist_to_bin_free(bin);
    }
    if (parsed) plist_free(parsed);
    return out;
}

struct FailureTeller {
    std::mutex mutex;
    UserDefaults::WriteFailureHandler handler;
};

FailureTeller& failureTeller() {
    static auto* teller = [] {
        auto* made = new FailureTeller;
        registerReset("platform.UserDefaults.writeFailureHandler", [made] {
            std::lock_guard<std::mutex> lock(made->mutex);
            made->handler = nullptr;
        });
        return made;
    }();
    return *teller;
}

// The run loop generation in which the end of the turn writes what is pending; a reset of the
// loop drops that write, so a new generation asks again.
std::atomic<std::uint64_t> writeAsked{0};

// Main thread: every defaults object writes its changes at the end of this turn.
void writeAtEndOfTurn() {
    RunLoop& loop = RunLoop::main();
    if (writeAsked.exchange(loop.generation()) == loop.generation()) return;
    loop.atEndOfEvent([] {
        writeAsked = 0;
        UserDefaults::writeAllPending();
    });
}

}  // namespace

UserDefaults::UserDefaults(std::string relativePath) : relativePath_(std::move(relativePath)) {}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.standard) {
        r.standard.reset(new UserDefaults(kStandardFile));
        registerReset("platform.UserDefaults", [] {
            Registry& reg = registry();
            std::lock_guard<std::mutex> l(reg.mutex);
            // As a quit: what is set is written. The standard object stays (callers hold
            // references); it forgets its file and loads again, from the new home, on next use.
            std::vector<UserDefaults*> all{reg.standard.get()};
            for (auto& [name, suite] : reg.suites) all.push_back(suite.get());
            for (UserDefaults* d : all) {
                std::lock_guard<std::mutex> s(d->mutex_);
                if (d->store_ && d->store_->pending && !d->write(*d->store_)) report(d->store_->error);
                d->store_.reset();
            }
            reg.suites.clear();
        });
    }
    return *r.standard;
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const std::string& name) {
    if (!isSuiteName(name)) return nullptr;
    standard();  // registers the reset that clears the suites too
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto& slot = r.suites[name];
    if (!slot) slot.reset(new UserDefaults(std::string(kSuiteFolder) + "/" + name + kSuiteExtension));
    return slot;
}

UserDefaults::Store& UserDefaults::loaded() {
    if (store_) return *store_;
    store_ = std::make_unique<Store>();
    Store& store = *store_;
    store.path = (std::filesystem::path(Paths::configFolder()) / relativePath_).string();

    std::error_code ec;
    if (!std::filesystem::exists(store.path, ec)) return store;  // a missing file reads as empty
    auto fail = [&](const std::string& message) -> Store& {
        store.error = message;
        store.damaged = true;
        report(message + " (read as empty; it is kept aside at the next write)");
        return store;
    };
    OutsideFile file = OutsideFile::open(store.path, kMaxFileBytes);
    std::vector<std::uint8_t> bytes;
    if (auto read = file.readAll(bytes); !read) {
        if (file.refusal() == OutsideFile::Refusal::Missing) return store;  // gone since the look
        store.tooLarge = file.refusal() == OutsideFile::Refusal::TooLarge;
        return fail(read.error);
    }
    if (bytes.empty()) return fail("Cannot read " + store.path + ": the file is empty");
    const bool binary = bytes.size() >= 8 && std::memcmp(bytes.data(), "bplist00", 8) == 0;
    if (!binary) {
        // libplist's XML reader recurses per level of nesting: a deeply nested file would
        // exhaust the stack.
        if (std::string shape = archive_format::checkXmlPlistShape(bytes.data(), bytes.size(), kMaxValues); !shape.empty()) {
            store.tooLarge = archive_format::isExpansionRefusal(shape);
            return fail("Cannot read " + store.path + ": " + shape);
        }
        bytes = binaryOfXml(bytes);
        if (bytes.empty()) return fail("Cannot read " + store.path + ": not a property list dictionary");
    }
    if (std::string shape = refusal(bytes); !shape.empty()) {
        store.tooLarge = archive_format::isExpansionRefusal(shape);
        return fail("Cannot read " + store.path + ": " + shape);
    }
    if (std::string why = store.values.adopt(std::move(bytes)); !why.empty())
        return fail("Cannot read " + store.path + ": " + why);
    return store;
}

bool UserDefaults::keepAside(Store& store) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(store.path, ec))) {
        store.damaged = false;  // gone already: nothing to keep
        return true;
    }
    const KeptCopy aside = KeptCopies::moveAside(store.path, store.path + (store.tooLarge ? kTooLargeSuffix : kDamagedSuffix));
    if (!aside) {
        store.error = "Not written: " + store.path + " could not be read and cannot be kept aside (" + aside.status.error +
                      "), so it is left as it is";
        store.errorCode = aside.status.code;
        return false;
    }
    report("The settings file " + store.path + " that could not be read was kept as " + aside.path + aside.said());
    store.damaged = store.tooLarge = false;
    return true;
}

bool UserDefaults::write(Store& store) {
    std::filesystem::path path(store.path);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (store.damaged && !keepAside(store)) return false;
    DefaultsDictionary::Encoded encoded = store.values.encode();
    // What the next start could not read is not written: the file on disk stays as it is,
    // unless leaving out what takes the most room makes it fit.
    if (std::string refused = refusal(encoded.list); !refused.empty() && !makeRoom(store, encoded, refused)) return false;
    FileStatus written = AtomicFile::write(
        store.path, std::string_view(reinterpret_cast<const char*>(encoded.list.data()), encoded.list.size()));
    if (!written) {
        store.error = written.error;
        store.errorCode = written.code;
        return false;
    }
    store.values.written(std::move(encoded));
    store.pending = store.refused = false;
    store.error.clear();
    store.errorCode = 0;
    return true;
}

bool UserDefaults::makeRoom(Store& store, DefaultsDictionary::Encoded& encoded, const std::string& refused) {
    static_assert(kMaxFileBytes < (std::uint64_t{1} << 32) && kMaxValues < (std::uint64_t{1} << 32),
                  "the trim weighs offsets and references at 4 bytes");
    const DefaultsDictionary& values = store.values;
    std::vector<defaults_trim::Candidate> candidates(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& key = values.key(i);
        candidates[i] = {values.weigh(i), key.starts_with(kOwnKeyPrefix) || store.set.count(key) > 0, values.isSet(i),
                         values.isRemoved(i)};
    }
    const defaults_trim::Choice choice =
        defaults_trim::trim(candidates, {kMaxValues, kMaxFileBytes});
    DefaultsDictionary::Encoded smaller = values.encode(choice.leaveOut);
    const auto notWritten = [&](const std::string& why, int code) {
        store.error = "Not written: " + store.path + " " + why + "; the file keeps its former values";
        store.errorCode = code;
        return false;
    };
    if (!refusal(smaller.list).empty()) return notWritten("would not be read again (" + refused + ")", 0);
    // The file as it stands is kept whole, on the disk, before it is replaced, so that nothing
    // left out is lost. It is the file the reader took (or one another program wrote since,
    // read within the same bound).
    std::error_code ec;
    KeptCopy aside;
    if (std::filesystem::exists(std::filesystem::symlink_status(store.path, ec))) {
        auto bytes = FileManager::contents(store.path, kMaxFileBytes);
        if (!bytes) return notWritten("would pass its bounds, and the file as it stands cannot be read to be kept aside (" + bytes.error + ")", 0);
        aside = KeptCopies::keep(*bytes.value, store.path + kTooLargeSuffix);
        if (!aside)
            return notWritten("would pass its bounds, and the file as it stands cannot be kept aside (" + aside.status.error + ")",
                              aside.status.code);
    }
    std::string someKeys;
    std::size_t named = 0;
    for (std::size_t i = 0; i < values.size() && named < 3; ++i) {
        if (!choice.leaveOut[i]) continue;
        someKeys += (named++ == 0 ? "\"" : ", \"") + shownKey(values.key(i)) + "\"";
    }
    report("The settings file " + store.path + " would have passed its bounds; " + std::to_string(choice.keysLeftOut) +
           " entries that take the most room (" + std::to_string(choice.valuesLeftOut) + " values: " + someKeys +
           (choice.keysLeftOut > 3 ? ", ..." : "") + ") were left out of it" +
           (aside.path.empty() ? "" : ", and the file as it stood was kept as " + aside.path + aside.said()));
    encoded = std::move(smaller);
    return true;
}

bool UserDefaults::writePending() {
    FileStatus failure;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!store_ || !store_->pending) return true;
        Store& store = *store_;
        const bool wasFailing = store.failing;
        if (write(store)) {
            store.failing = false;
            return true;
        }
        report(store.error);
        store.failing = true;
        // Told when the file starts failing, not at every write while it keeps failing.
        if (wasFailing) return false;
        failure = FileStatus::failure(store.error, store.errorCode);
        path = store.path;
    }
    WriteFailureHandler handler;
    {
        std::lock_guard<std::mutex> lock(failureTeller().mutex);
        handler = failureTeller().handler;
    }
    if (handler) handler(path, failure);
    return false;
}

void UserDefaults::writeAllPending() {
    std::vector<std::shared_ptr<UserDefaults>> suites;
    UserDefaults* standard = nullptr;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        standard = r.standard.get();
        for (auto& [name, suite] : r.suites) suites.push_back(suite);
    }
    if (standard) standard->writePending();
    for (auto& suite : suites) suite->writePending();
}

std::optional<Value> UserDefaults::lookup(const std::string& key) { return loaded().values.value(key); }

void UserDefaults::setWriteFailureHandler(WriteFailureHandler handler) {
    std::lock_guard<std::mutex> lock(failureTeller().mutex);
    failureTeller().handler = std::move(handler);
}

bool UserDefaults::objectIsPresent(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return validKey(key) && loaded().values.contains(key);
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return std::nullopt;
    return stringOf(lookup(key));
}

bool UserDefaults::boolForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return false;
    const auto value = lookup(key);
    if (auto n = numberOf(value)) return n->isReal ? n->real != 0 : n->integer != 0;
    auto s = stringOf(value);
    if (!s) return false;
    if (*s == "YES" || *s == "yes" || *s == "true" || *s == "TRUE") return true;
    return std::strtoll(s->c_str(), nullptr, 10) != 0;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return 0;
    const auto value = lookup(key);
    if (auto n = numberOf(value)) {
        if (!n->isReal) return n->integer;
        if (!std::isfinite(n->real) || n->real >= 9.2e18 || n->real <= -9.2e18) return 0;
        return static_cast<std::int64_t>(n->real);
    }
    auto s = stringOf(value);
    return s ? std::strtoll(s->c_str(), nullptr, 10) : 0;
}

double UserDefaults::doubleForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return 0;
    const auto value = lookup(key);
    if (auto n = numberOf(value)) return n->isReal ? n->real : static_cast<double>(n->integer);
    auto s = stringOf(value);
    return s ? std::strtod(s->c_str(), nullptr) : 0;
}

std::optional<std::vector<std::uint8_t>> UserDefaults::dataForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return std::nullopt;
    auto value = lookup(key);
    auto* bytes = value ? std::get_if<std::vector<std::uint8_t>>(&*value) : nullptr;
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

std::optional<std::vector<std::string>> UserDefaults::stringArrayForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return std::nullopt;
    auto value = lookup(key);
    auto* items = value ? std::get_if<std::vector<std::string>>(&*value) : nullptr;
    if (!items) return std::nullopt;
    for (const auto& s : *items)
        if (!validUtf8(s)) return std::nullopt;
    return std::move(*items);
}

void UserDefaults::put(const std::string& key, Value value) {
    if (!validKey(key)) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Store& store = loaded();
        const auto* text = std::get_if<std::string>(&value);
        const auto* texts = std::get_if<std::vector<std::string>>(&value);
        if ((text && !validUtf8(*text)) ||
            (texts && !std::all_of(texts->begin(), texts->end(), [](const std::string& s) { return validUtf8(s); }))) {
            // It could not be read back as a string, so it is not stored.
            store.error = "Not stored: the value of \"" + shownKey(key) + "\" is not UTF-8 text";
            report(store.error);
            return;
        }
        // A value the file holds is not written again: a quit stores every setting, and each
        // write waits for the disk twice. After a write that failed, the next one is made, so
        // that it is tried again and its error is cleared.
        if (!store.failing && !store.refused && !store.damaged && store.values.holds(key, value)) return;
        // A value that alone makes a file the reader refuses is not kept: the key keeps what it
        // held, and the settings changed after it are still written. A flag or number takes a
        // few bytes beside its key, whose text takes at most twice its bytes: only a key near
        // the bound makes one that the reader refuses, so only then is it encoded to be checked
        // (that encoding was nearly all a set cost).
        const bool fewBytes = (std::holds_alternative<bool>(value) || std::holds_alternative<std::int64_t>(value) ||
                               std::holds_alternative<double>(value)) &&
                              key.size() <= kMaxFileBytes / 4;
        if (std::string why = fewBytes ? std::string() : refusal(DefaultsDictionary::encodeAlone(key, value)); !why.empty()) {
            store.error = "Not written: \"" + shownKey(key) + "\" would make " + store.path +
                          " a file that would not be read again (" + why + "); the key keeps its former value";
            store.refused = true;
            report(store.error);
            return;
        }
        store.set.insert(key);
        store.values.set(key, std::move(value));
        store.pending = true;
        if (RunLoop::isMainThread()) {
            writeAtEndOfTurn();
            return;
        }
    }
    writePending();  // another thread goes on only once its change is written
}

void UserDefaults::setObject(const std::string& value, const std::string& key) { put(key, Value(value)); }

void UserDefaults::setObject(const std::vector<std::uint8_t>& value, const std::string& key) { put(key, Value(value)); }

void UserDefaults::setObject(const std::vector<std::string>& value, const std::string& key) { put(key, Value(value)); }

void UserDefaults::setBool(bool value, const std::string& key) { put(key, Value(value)); }

void UserDefaults::setInteger(std::int64_t value, const std::string& key) { put(key, Value(value)); }

void UserDefaults::setDouble(double value, const std::string& key) { put(key, Value(value)); }

void UserDefaults::removeObjectForKey(const std::string& key) {
    if (!validKey(key)) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Store& store = loaded();
        if (!store.values.remove(key)) return;  // nothing to write
        store.set.insert(key);
        store.pending = true;
        if (RunLoop::isMainThread()) {
            writeAtEndOfTurn();
            return;
        }
    }
    writePending();
}

bool UserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (store_ && store_->pending && !write(*store_)) {
        report(store_->error);
        return false;
    }
    store_.reset();  // read again on next use, with what other processes wrote
    return true;
}

std::string UserDefaults::filePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (store_) return store_->path;
    return (std::filesystem::path(Paths::configFolder()) / relativePath_).string();
}

std::string UserDefaults::lastError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_ ? store_->error : std::string();
}

}  // namespace platform
