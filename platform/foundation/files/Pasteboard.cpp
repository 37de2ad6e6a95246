/*
 * Keeps one pasteboard per name in a process-wide registry and converts content to and from the
 * single text a desktop clipboard can carry. The calls that edit items take the pasteboard's
 * mutex, make the edit and finish through changed(), which raises the count and runs the handler
 * once the mutex is free. setString() and setDesktopText() both go through setData() to
 * setItems(), so each counts as one change. Where both locks are needed, the registry's mutex is
 * taken before the pasteboard's own.
 */
#include "platform/foundation/files/Pasteboard.h"

#include <glib.h>

#include <memory>
#include <string_view>

#include "platform/foundation/runtime/Reset.h"

namespace platform {
namespace {

constexpr const char* kGeneralName = "general";
// A type named in an envelope: printable ASCII without spaces, of bounded length.
constexpr std::size_t kMaxEnvelopeType = 200;

// The two bounds reject bytes above 0x7F whether char is signed or not: as negative values they
// fail the first test, as large ones the second. A line break fails too, which matters because the
// envelope's type ends at one.
bool isDesktopEnvelopeType(std::string_view type) {
    if (type.empty() || type.size() > kMaxEnvelopeType) return false;
    for (char c : type)
        if (c <= ' ' || c > '~') return false;
    return true;
}

// The length must be a multiple of 4, so "AQI=" passes and "AQI" does not. Empty text passes as
// well and stands for an item with no bytes.
bool isDesktopBase64Text(std::string_view text) {
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '/' || c == '=';
        if (!ok) return false;
    }
    return text.size() % 4 == 0;
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Pasteboard>> named;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

Pasteboard::Pasteboard(std::string name) : name_(std::move(name)) {}

Pasteboard& Pasteboard::general() { return named(kGeneralName); }

Pasteboard& Pasteboard::named(const std::string& name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto& slot = r.named[name];
    if (!slot) {
        slot = std::make_unique<Pasteboard>(name);
        registerReset("platform.Pasteboard", [] {
            Registry& reg = registry();
            std::lock_guard<std::mutex> l(reg.mutex);
            for (auto& entry : reg.named) entry.second->resetContent();
        });
    }
    return *slot;
}

// Uses find() rather than operator[], so an unknown name does nothing and creates no entry.
void Pasteboard::removeNamed(const std::string& name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.named.find(name);
    if (it != r.named.end()) it->second->resetContent();
}

// Does not go through changed(): the handler is dropped without being called, and the count
// returns to 0. A count remembered from before can therefore no longer be compared with
// changeCount().
void Pasteboard::resetContent() {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.clear();
    changeCount_ = 0;
    handler_ = nullptr;
}

// The caller must hold `lock` and must not touch the items afterwards, because it comes back
// released. The handler is copied first since handler_ may be replaced once the mutex is free.
// Calling it under the lock would deadlock as soon as it used items() or setString(), the mutex
// not being recursive.
void Pasteboard::changed(std::unique_lock<std::mutex>& lock) {
    ++changeCount_;
    auto handler = handler_;
    lock.unlock();
    if (handler) handler(*this);
}

std::int64_t Pasteboard::changeCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return changeCount_;
}

std::vector<Pasteboard::Item> Pasteboard::items() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_;
}

std::size_t Pasteboard::numberOfItems() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.size();
}

void Pasteboard::setItems(std::vector<Item> items) {
    std::unique_lock<std::mutex> lock(mutex_);
    items_ = std::move(items);
    changed(lock);
}

void Pasteboard::addItems(std::vector<Item> items) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (auto& item : items) items_.push_back(std::move(item));
    // Reached for an empty list too, so adding nothing still raises the count and calls the
    // handler.
    changed(lock);
}

void Pasteboard::clear() {
    std::unique_lock<std::mutex> lock(mutex_);
    items_.clear();
    changed(lock);
}

void Pasteboard::setData(const std::vector<std::uint8_t>& bytes, const std::string& type) {
    setItems({Item{{type, bytes}}});
}

std::optional<std::vector<std::uint8_t>> Pasteboard::dataForType(const std::string& type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& item : items_) {
        auto it = item.find(type);
        if (it != item.end()) return it->second;
    }
    return std::nullopt;
}

bool Pasteboard::containsType(const std::string& type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& item : items_) {
        if (item.count(type)) return true;
    }
    return false;
}

std::vector<std::string> Pasteboard::types() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    if (!items_.empty()) {
        // The item is a sorted map, so the types come out in alphabetical order, not in the order
        // they were added.
        for (const auto& entry : items_.front()) out.push_back(entry.first);
    }
    return out;
}

void Pasteboard::setString(const std::string& text) {
    setData(std::vector<std::uint8_t>(text.begin(), text.end()), kPasteboardTypePlainText);
}

std::optional<std::string> Pasteboard::string() const {
    auto bytes = dataForType(kPasteboardTypePlainText);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Looks at the first item alone, whereas string() searches on through later items for plain text.
std::optional<std::string> Pasteboard::desktopText() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (items_.empty() || items_.front().empty()) return std::nullopt;
    const Item& item = items_.front();
    if (auto text = item.find(kPasteboardTypePlainText); text != item.end())
        return std::string(text->second.begin(), text->second.end());
    // The first key of the sorted map: an item holding "public.png" and "public.jpeg" travels as
    // "public.jpeg", and the other form is left behind.
    const auto& [type, bytes] = *item.begin();
    if (!isDesktopEnvelopeType(type)) return std::nullopt;
    gchar* encoded = g_base64_encode(bytes.data(), bytes.size());
    std::string out = std::string(kDesktopEnvelopePrefix) + type + "\n" + (encoded != nullptr ? encoded : "");
    g_free(encoded);
    return out;
}

void Pasteboard::setDesktopText(const std::string& text) {
    const std::string_view prefix = kDesktopEnvelopePrefix;
    if (text.compare(0, prefix.size(), prefix) == 0) {
        // The search starts behind the prefix, so the type is what lies between the prefix and the
        // first line break; the rest is the body.
        const std::size_t lineEnd = text.find('\n', prefix.size());
        if (lineEnd != std::string::npos) {
            const std::string type = text.substr(prefix.size(), lineEnd - prefix.size());
            const std::string body = text.substr(lineEnd + 1);
            // Both parts are checked before decoding because g_base64_decode() skips characters
            // outside its alphabet instead of reporting them. A failed check falls through to
            // setString() with the whole text, prefix included.
            if (isDesktopEnvelopeType(type) && isDesktopBase64Text(body)) {
                gsize length = 0;
                guchar* decoded = g_base64_decode(body.c_str(), &length);
                std::vector<std::uint8_t> bytes(decoded, decoded + length);
                g_free(decoded);
                setData(bytes, type);
                return;
            }
        }
    }
    setString(text);
}

// Setting a handler does not call it for content already present. A change that copied the
// previous handler before this call may still run it afterwards.
void Pasteboard::setChangeHandler(std::function<void(Pasteboard&)> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

}  // namespace platform
