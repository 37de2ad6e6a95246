#include "platform/foundation/files/Pasteboard.h"

#include <memory>

#include "platform/foundation/runtime/Reset.h"

namespace platform {
namespace {

constexpr const char* kGeneralName = "general";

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

void Pasteboard::removeNamed(const std::string& name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.named.find(name);
    if (it != r.named.end()) it->second->resetContent();
}

void Pasteboard::resetContent() {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.clear();
    changeCount_ = 0;
    handler_ = nullptr;
}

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

void Pasteboard::setChangeHandler(std::function<void(Pasteboard&)> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

}  // namespace platform
