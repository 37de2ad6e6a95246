// A defaults object holds its file's root dictionary as a libplist tree, loaded on first
// use; every change rewrites the whole file atomically.
//
// Reading data from outside (the file may be damaged, or written by another program):
// values are only reached by dictionary lookup of a known key and array items by index,
// every node's type is checked before it is read, and strings are read through
// plist_get_string_ptr and accepted only without NUL and as valid UTF-8. The keys of the
// file are never listed: listing goes through plist_dict_next_item, which reads each key
// with an asserting getter (a key with a NUL in it aborts the process). Nothing here
// needs the list, since callers always ask for a key by name, and the writers copy keys
// they do not understand without asserting.
//
// The file lies in the user's folder, where any program may put anything (a FIFO, a link to a
// device, a sparse file of gigabytes): it is read as an outside file, bounded before a byte is
// read (kMaxFileBytes). A file that cannot be read is never written over: the next write first
// moves it aside under a free name (".damaged", or ".too-large" for one past the bound, a
// number added when that name is taken), and writes nothing while it cannot be moved.
//
// A file that is read can always be written back with the program's settings: a write that
// would pass a bound leaves out the entries that take the most room (DefaultsTrim.h), after the
// file as it stood is copied aside; only a value that alone passes a bound is not stored.
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/log/Log.h"

#include <plist/plist.h>
#include <unicode/utf8.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/archives/BinaryPlistCheck.h"
#include "platform/foundation/archives/DefaultsTrim.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/OutsideFile.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/archives/XmlPlistCheck.h"

namespace platform {

struct UserDefaults::Store {
    plist_t root = nullptr;  // always a dictionary
    std::string path;
    bool dirty = false;      // a write failed; synchronize() retries it
    bool damaged = false;    // the file on disk could not be read; kept aside at the next write
    bool tooLarge = false;   // ... because it is past kMaxFileBytes or expands past kMaxValues
    bool refused = false;    // the last write was not made: its file would not be read again
    std::set<std::string> asked;  // keys the program named since the load: its own
    std::string error;
    int errorCode = 0;       // the system's error number behind the last failed write

    Store() : root(plist_new_dict()) {}
    ~Store() { plist_free(root); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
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

// The text of a string node, or nothing when the node is not a clean string.
std::optional<std::string> stringOf(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
    uint64_t length = 0;
    const char* s = plist_get_string_ptr(node, &length);
    if (!s || !validUtf8(s, length)) return std::nullopt;
    return std::string(s, length);
}

// A number node (boolean, integer or real): integers exact (booleans as 0 and 1; negative
// values are stored two's complement), reals as they are. Nothing for any other node.
struct Number {
    bool isReal = false;
    std::int64_t integer = 0;
    double real = 0;
};

std::optional<Number> numberOf(plist_t node) {
    if (!node) return std::nullopt;
    Number n;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t v = 0;
            plist_get_bool_val(node, &v);
            n.integer = v ? 1 : 0;
            return n;
        }
        case PLIST_UINT: {
            uint64_t v = 0;
            plist_get_uint_val(node, &v);
            n.integer = static_cast<std::int64_t>(v);
            return n;
        }
        case PLIST_REAL:
            n.isReal = true;
            plist_get_real_val(node, &n.real);
            return n;
        default:
            return std::nullopt;
    }
}

bool isSuiteName(const std::string& name) {
    if (name.empty() || name.size() > kMaxSuiteNameBytes || name[0] == '.') return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    }
    return validUtf8(name.data(), name.size());
}

void report(const std::string& message) { log::warning("UserDefaults: " + message); }

// `base`, or `base-N` with the first N from 2 that names nothing yet.
std::string freeName(const std::string& base) {
    std::error_code ec;
    std::string name = base;
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(name, ec)); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// Why the reader would refuse `bytes` (a binary list), or empty when it reads them.
std::string refusal(const char* bytes, std::uint32_t length) {
    if (length > UserDefaults::kMaxFileBytes)
        return "it would be larger than " + std::to_string(UserDefaults::kMaxFileBytes >> 20) + " MB";
    return archive_format::checkBinaryPlistShape(reinterpret_cast<const std::uint8_t*>(bytes), length,
                                                 UserDefaults::kMaxValues);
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
            // The standard object stays (callers hold references); it forgets its file
            // and loads again, from the new home, on next use.
            std::lock_guard<std::mutex> s(reg.standard->mutex_);
            reg.standard->store_.reset();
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
    // libplist recurses per level of nesting: a deeply nested file would exhaust the stack.
    const auto* data = bytes.data();
    const std::size_t size = bytes.size();
    const bool binary = size >= 8 && std::memcmp(data, "bplist00", 8) == 0;
    const std::string shape = binary ? archive_format::checkBinaryPlistShape(data, size, kMaxValues)
                                     : archive_format::checkXmlPlistShape(data, size, kMaxValues);
    if (!shape.empty()) {
        store.tooLarge = archive_format::isExpansionRefusal(shape);
        return fail("Cannot read " + store.path + ": " + shape);
    }
    plist_t parsed = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), &parsed);
    if (!parsed || plist_get_node_type(parsed) != PLIST_DICT) {
        if (parsed) plist_free(parsed);
        return fail("Cannot read " + store.path + ": not a property list dictionary");
    }
    plist_free(store.root);
    store.root = parsed;
    return store;
}

bool UserDefaults::keepAside(Store& store) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(store.path, ec))) {
        store.damaged = false;  // gone already: nothing to keep
        return true;
    }
    const std::string aside = freeName(store.path + (store.tooLarge ? kTooLargeSuffix : kDamagedSuffix));
    if (auto moved = FileManager::moveItem(store.path, aside); !moved) {
        store.error = "Not written: " + store.path + " could not be read and cannot be kept aside (" + moved.error +
                      "), so it is left as it is";
        store.errorCode = moved.code;
        return false;
    }
    report("The settings file " + store.path + " that could not be read was kept as " + aside);
    store.damaged = store.tooLarge = false;
    return true;
}

bool UserDefaults::save(Store& store, const std::string* changing) {
    std::filesystem::path path(store.path);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    store.refused = false;
    if (store.damaged && !keepAside(store)) {
        store.dirty = true;
        return false;
    }
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(store.root, &bin, &length);
    if (!bin) {
        store.error = "Cannot write " + store.path + ": the values cannot be encoded";
        store.dirty = true;
        return false;
    }
    // What the next start could not read is not written: the file on disk stays as it is,
    // unless leaving out what takes the most room makes it fit.
    std::string refused = refusal(bin, length);
    if (!refused.empty() && makeRoom(store, changing, bin, length)) refused.clear();
    store.refused = !refused.empty();
    if (store.refused) {
        plist_to_bin_free(bin);
        store.error = "Not written: " + store.path + " would not be read again (" + refused +
                      "); the file keeps its former values";
        return false;
    }
    FileStatus written = AtomicFile::write(store.path, std::string_view(bin, length));
    plist_to_bin_free(bin);
    if (!written) {
        store.error = written.error;
        store.errorCode = written.code;
        store.dirty = true;
        return false;
    }
    store.dirty = false;
    store.error.clear();
    store.errorCode = 0;
    return true;
}

bool UserDefaults::makeRoom(Store& store, const std::string* changing, char*& bin, uint32_t& length) {
    defaults_trim::Trimmed trimmed =
        defaults_trim::trim(store.root, reinterpret_cast<const std::uint8_t*>(bin), length, changing, store.asked,
                            kMaxValues, kMaxFileBytes);
    if (!trimmed.root) return false;
    char* smaller = nullptr;
    uint32_t smallerLength = 0;
    plist_to_bin(trimmed.root, &smaller, &smallerLength);
    if (!smaller || !refusal(smaller, smallerLength).empty()) {
        if (smaller) plist_to_bin_free(smaller);
        plist_free(trimmed.root);
        return false;
    }
    // The file as it stands is kept whole, so that nothing left out is lost.
    std::error_code ec;
    std::string aside;
    if (std::filesystem::exists(std::filesystem::symlink_status(store.path, ec))) {
        aside = freeName(store.path + kTooLargeSuffix);
        if (auto copied = FileManager::copyItem(store.path, aside); !copied) {
            plist_to_bin_free(smaller);
            plist_free(trimmed.root);
            return false;
        }
    }
    report("The settings file " + store.path + " would have passed its bounds; " + std::to_string(trimmed.keysLeftOut) +
           " entries that take the most room (" + std::to_string(trimmed.valuesLeftOut) + " values: " + trimmed.someKeys +
           (trimmed.keysLeftOut > 3 ? ", ..." : "") + ") were left out of it" +
           (aside.empty() ? "" : ", and the file as it stood was kept as " + aside));
    plist_free(store.root);
    store.root = trimmed.root;
    plist_to_bin_free(bin);
    bin = smaller;
    length = smallerLength;
    return true;
}

void UserDefaults::changed(const std::string* key) {
    const bool wasFailing = store_->dirty;
    if (save(*store_, key)) return;
    report(store_->error);
    // A refused value is the caller's to mend; the file itself can still be written.
    if (wasFailing || store_->refused) return;
    // Told when the file starts failing, not at every change while it keeps failing.
    WriteFailureHandler handler;
    {
        std::lock_guard<std::mutex> lock(failureTeller().mutex);
        handler = failureTeller().handler;
    }
    if (handler) handler(store_->path, FileStatus::failure(store_->error, store_->errorCode));
}

void* UserDefaults::lookup(const std::string& key) {
    Store& store = loaded();
    store.asked.insert(key);
    return plist_dict_get_item(store.root, key.c_str());
}

void UserDefaults::setWriteFailureHandler(WriteFailureHandler handler) {
    std::lock_guard<std::mutex> lock(failureTeller().mutex);
    failureTeller().handler = std::move(handler);
}

bool UserDefaults::objectIsPresent(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return validKey(key) && lookup(key) != nullptr;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return std::nullopt;
    return stringOf(lookup(key));
}

bool UserDefaults::boolForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return false;
    plist_t node = lookup(key);
    if (auto n = numberOf(node)) return n->isReal ? n->real != 0 : n->integer != 0;
    auto s = stringOf(node);
    if (!s) return false;
    if (*s == "YES" || *s == "yes" || *s == "true" || *s == "TRUE") return true;
    return std::strtoll(s->c_str(), nullptr, 10) != 0;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return 0;
    plist_t node = lookup(key);
    if (auto n = numberOf(node)) {
        if (!n->isReal) return n->integer;
        if (!std::isfinite(n->real) || n->real >= 9.2e18 || n->real <= -9.2e18) return 0;
        return static_cast<std::int64_t>(n->real);
    }
    auto s = stringOf(node);
    return s ? std::strtoll(s->c_str(), nullptr, 10) : 0;
}

double UserDefaults::doubleForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return 0;
    plist_t node = lookup(key);
    if (auto n = numberOf(node)) return n->isReal ? n->real : static_cast<double>(n->integer);
    auto s = stringOf(node);
    return s ? std::strtod(s->c_str(), nullptr) : 0;
}

std::optional<std::vector<std::uint8_t>> UserDefaults::dataForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return std::nullopt;
    plist_t node = lookup(key);
    if (!node || plist_get_node_type(node) != PLIST_DATA) return std::nullopt;
    uint64_t length = 0;
    const char* bytes = plist_get_data_ptr(node, &length);
    if (!bytes) return std::vector<std::uint8_t>();
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes);
    return std::vector<std::uint8_t>(b, b + length);
}

std::optional<std::vector<std::string>> UserDefaults::stringArrayForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return std::nullopt;
    plist_t node = lookup(key);
    if (!node || plist_get_node_type(node) != PLIST_ARRAY) return std::nullopt;
    std::vector<std::string> out;
    const uint32_t count = plist_array_get_size(node);
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto s = stringOf(plist_array_get_item(node, i));
        if (!s) return std::nullopt;
        out.push_back(std::move(*s));
    }
    return out;
}

namespace {

// Whether two nodes hold the same value, for the kinds the setters store (read through the
// checked accessors); any other kind never matches.
bool sameValue(plist_t a, plist_t b) {
    if (!a || !b || plist_get_node_type(a) != plist_get_node_type(b)) return false;
    switch (plist_get_node_type(a)) {
        case PLIST_BOOLEAN: {
            uint8_t x = 0, y = 0;
            plist_get_bool_val(a, &x);
            plist_get_bool_val(b, &y);
            return (x != 0) == (y != 0);
        }
        case PLIST_UINT: {
            uint64_t x = 0, y = 0;
            plist_get_uint_val(a, &x);
            plist_get_uint_val(b, &y);
            return x == y;
        }
        case PLIST_REAL: {
            double x = 0, y = 0;
            plist_get_real_val(a, &x);
            plist_get_real_val(b, &y);
            return std::memcmp(&x, &y, sizeof x) == 0;  // as written: -0 is not 0
        }
        case PLIST_STRING:
        case PLIST_DATA: {
            const bool text = plist_get_node_type(a) == PLIST_STRING;
            uint64_t n = 0, m = 0;
            const char* x = text ? plist_get_string_ptr(a, &n) : plist_get_data_ptr(a, &n);
            const char* y = text ? plist_get_string_ptr(b, &m) : plist_get_data_ptr(b, &m);
            return x && y && n == m && std::memcmp(x, y, n) == 0;
        }
        case PLIST_ARRAY: {
            const uint32_t count = plist_array_get_size(a);
            if (count != plist_array_get_size(b)) return false;
            for (uint32_t i = 0; i < count; ++i)
                if (!sameValue(plist_array_get_item(a, i), plist_array_get_item(b, i))) return false;
            return true;
        }
        default: return false;
    }
}

}  // namespace

// A value that would make the file one the reader refuses is not kept: the key keeps what it
// held, so the settings changed after it are still written.
void UserDefaults::put(const std::string& key, plist_t value) {
    Store& store = loaded();
    store.asked.insert(key);
    plist_t held = plist_dict_get_item(store.root, key.c_str());
    // A value the file already holds is not written again: a quit stores every setting, and
    // each write waits for the disk twice. After a write that failed or was refused, the next
    // one is made, so that it is tried again and its error is cleared.
    if (!store.dirty && !store.refused && !store.damaged && !store.tooLarge && sameValue(held, value)) {
        plist_free(value);
        return;
    }
    plist_t previous = held ? plist_copy(held) : nullptr;
    plist_dict_set_item(store.root, key.c_str(), value);
    changed(&key);
    if (!store.refused) {
        if (previous) plist_free(previous);
        return;
    }
    if (previous) plist_dict_set_item(store.root, key.c_str(), previous);
    else plist_dict_remove_item(store.root, key.c_str());
}

void UserDefaults::setObject(const std::string& value, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return;
    Store& store = loaded();
    if (!validUtf8(value.data(), value.size())) {
        // It could not be read back as a string, so it is not stored.
        store.error = "Not stored: the value of \"" + key + "\" is not UTF-8 text";
        report(store.error);
        return;
    }
    put(key, plist_new_string(value.c_str()));
}

void UserDefaults::setObject(const std::vector<std::uint8_t>& value, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return;
    put(key, plist_new_data(reinterpret_cast<const char*>(value.data()), value.size()));
}

void UserDefaults::setObject(const std::vector<std::string>& value, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return;
    plist_t array = plist_new_array();
    for (const auto& s : value) plist_array_append_item(array, plist_new_string(s.c_str()));
    Store& store = loaded();
    for (const auto& s : value) {
        if (!validUtf8(s.data(), s.size())) {
            plist_free(array);
            store.error = "Not stored: the value of \"" + key + "\" is not UTF-8 text";
            report(store.error);
            return;
        }
    }
    put(key, array);
}

void UserDefaults::setBool(bool value, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return;
    put(key, plist_new_bool(value ? 1 : 0));
}

void UserDefaults::setInteger(std::int64_t value, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return;
    put(key, plist_new_uint(static_cast<uint64_t>(value)));
}

void UserDefaults::setDouble(double value, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return;
    put(key, plist_new_real(value));
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validKey(key)) return;
    Store& store = loaded();
    if (!plist_dict_get_item(store.root, key.c_str())) return;  // nothing to write
    plist_dict_remove_item(store.root, key.c_str());
    changed();
}

bool UserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (store_ && store_->dirty && !save(*store_)) {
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
