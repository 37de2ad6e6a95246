#include "core/ReleasedRecords.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "core/kivObject.h"
#include "platform/foundation/runtime/Reset.h"

namespace releasedrecords {

namespace {

struct Table {
    std::mutex lock;
    std::unordered_map<uint64_t, kivObject*> byRow;
    std::atomic<size_t> size{0};
};

Table& table() {
    static Table* t = [] {
        auto* made = new Table;
        platform::registerReset("ReleasedRecords", [made] {
            std::lock_guard<std::mutex> guard(made->lock);
            for (auto& [row, record] : made->byRow) record->setKeptRow(0);
            made->byRow.clear();
            made->size = 0;
        });
        return made;
    }();
    return *t;
}

}  // namespace

void keep(kivObject& record) {
    const uint64_t row = record.kivID();
    if (row == 0 || record.isTemporaryID() || record.isTransientObject()) return;
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (record.keptRow() != 0 && record.keptRow() != row) {
        auto old = t.byRow.find(record.keptRow());
        if (old != t.byRow.end() && old->second == &record) t.byRow.erase(old);
    }
    auto [it, fresh] = t.byRow.try_emplace(row, &record);
    if (!fresh && it->second != &record) {
        // Another record kept for the row (kept at an earlier release and not loaded since):
        // the one kept now is the later one. The other's destructor finds no entry of its own.
        it->second = &record;
    }
    record.setKeptRow(row);
    t.size = t.byRow.size();
}

std::shared_ptr<kivObject> take(uint64_t row, bool diagram) {
    if (row == 0 || !any()) return nullptr;
    Table& t = table();
    std::shared_ptr<kivObject> record;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.byRow.find(row);
        if (it == t.byRow.end()) return nullptr;
        // Null while another thread destroys it (its destructor then waits for the lock).
        record = it->second->weak_from_this().lock();
        if (record && (record->kivType() == ObjectTypeDiagram) != diagram) return nullptr;
        if (record) record->setKeptRow(0);
        t.byRow.erase(it);
        t.size = t.byRow.size();
    }
    if (!record || record->kivID() != row || record->isTemporaryID() || record->isTransientObject()) return nullptr;
    return record;
}

void forget(const kivObject& record, uint64_t row) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byRow.find(row);
    if (it != t.byRow.end() && it->second == &record) t.byRow.erase(it);
    t.size = t.byRow.size();
}

bool any() { return table().size.load(std::memory_order_relaxed) != 0; }

}  // namespace releasedrecords
