#pragma once
// The class-wide list of a registry (work resources, materials, locations) and the walks
// over it that the three share. Invariant: the list is absent until first used, then holds
// each entry at most once; the process reset drops it, so the next use reads the rows anew.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/ErrorTexts.h"
#include "core/RegistrySupport.h"
#include "core/RowSupport.h"
#include "platform/foundation/runtime/Reset.h"

namespace registry {

template <class T>
using List = std::vector<std::shared_ptr<T>>;

// T's list; its reset is registered under resetKey when first asked for.
template <class T>
std::optional<List<T>>& classList(const char* resetKey) {
    static std::optional<List<T>> entries;
    static std::once_flag once;
    std::call_once(once, [resetKey] { platform::registerReset(resetKey, [] { entries.reset(); }); });
    return entries;
}

// Makes the list afresh from the rows of selectSQL; it stays empty without a database or
// when preparing fails (reported).
template <class T>
void loadEntries(std::optional<List<T>>& list, const char* selectSQL) {
    list.emplace();
    list->reserve(10);
    platform::Database* db = database();
    if (db == nullptr) return;
    auto use = heldStatement(selectSQL).use(*db);
    if (!use) {
        rowsupport::reportPrepareFailure(use);
        return;
    }
    platform::SqlResult step = use->step();
    for (; step.isRow(); step = use->step()) {
        if (auto e = T::loadFrom(&*use)) list->push_back(e);
    }
    rowsupport::endOfRows(step);
}

template <class T>
std::shared_ptr<T> entryByID(const List<T>& list, uint64_t id) {
    for (const auto& e : list) {
        if (e->kivID() == id) return e;
    }
    return nullptr;
}

// The first entry whose field (an optional text of the entry) equals text exactly.
template <class T, class Field>
std::shared_ptr<T> entryByText(const List<T>& list, const std::string& text, Field field) {
    for (const auto& e : list) {
        std::optional<std::string> value = field(*e);
        if (value && *value == text) return e;
    }
    return nullptr;
}

// An imported entry matches by key, then by name, then by short name (byText's modes 0, 1, 2).
template <class T, class ByText>
std::shared_ptr<T> equalEntry(const std::shared_ptr<T>& other, ByText byText) {
    if (!other) return nullptr;
    if (auto e = byText(other->key(), 0)) return e;
    if (auto e = byText(other->name(), 1)) return e;
    return byText(other->shortName(), 2);
}

template <class T>
void addEntry(std::optional<List<T>>& list, const List<T>& (*load)(), const std::shared_ptr<T>& e) {
    if (!e) return;
    // Loaded before the first write, so the new row is not read in a second time.
    load();
    e->save();
    if (std::find(list->begin(), list->end(), e) != list->end()) return;
    list->push_back(e);
}

template <class T>
void deleteEntry(std::optional<List<T>>& list, const List<T>& (*load)(), const std::shared_ptr<T>& e,
                 void (T::*deleteRow)()) {
    if (!e) return;
    ((*e).*deleteRow)();
    load();
    std::erase(*list, e);
}

template <class T>
void saveEntries(const std::optional<List<T>>& list) {
    if (!list) return;
    // A save may reach objects that look the registry up; walk a copy.
    List<T> entries = *list;
    for (const auto& e : entries) {
        if (e->isNeedSave()) e->save();
    }
}

}  // namespace registry
