#pragma once
// The class-wide list of a registry (work resources, materials, locations) and the walks
// over it that the three share, and the members of RegistryEntry (core/RegistryEntry.h),
// which each registry's source instantiates for its own entry class. Invariant: the list is
// absent until first used, then holds each entry at most once; the process reset drops it, so
// the next use reads the rows anew.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/ErrorTexts.h"
#include "core/RegistryEntry.h"
#include "core/RegistrySupport.h"
#include "core/RowSupport.h"
#include "core/RowTable.h"
#include "core/RowWriter.h"
#include "core/SaveJournal.h"
#include "platform/foundation/time/Clock.h"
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

// T's row writes; they go nowhere while the store is not open.
template <class T>
RowWriter<T>& rowWriter() {
    static RowWriter<T> writer(T::rowTable(), {.database = database});
    return writer;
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

// An imported entry matches by key, then by name, then by short name.
template <class T, class ByText>
std::shared_ptr<T> equalEntry(const std::shared_ptr<T>& other, ByText byText) {
    if (!other) return nullptr;
    if (auto e = byText(other->key(), RegistryMatchKey)) return e;
    if (auto e = byText(other->name(), RegistryMatchName)) return e;
    return byText(other->shortName(), RegistryMatchShortName);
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

// ---- RegistryEntry<T> ----

template <class T>
void RegistryEntry<T>::registerCodingClass() {
    static std::once_flag once;
    std::call_once(once, [] { platform::CodingRegistry::registerClass<T>(kKind.className, {"NSObject"}); });
}

template <class T>
std::shared_ptr<T> RegistryEntry<T>::loadFrom(platform::Statement* st) {
    if (st == nullptr) return nullptr;
    auto e = create();
    e->setKivID(static_cast<uint64_t>(st->columnInt64(rowtable::kRowIDColumn)));
    T::rowTable().read(*e, *st);
    e->setIsNeedSave(false);
    return e;
}

template <class T>
OptString RegistryEntry<T>::kivGUID() const {
    return registry::registryGUID(key_, kKind.guidTag, kivID_);
}

template <class T>
void RegistryEntry<T>::setIsNeedSave(bool v) {
    isNeedSave_ = v;
    if (v) timestamp_ = platform::Clock::now();
}

template <class T>
const typename RegistryEntry<T>::List& RegistryEntry<T>::entries() {
    if (!registry::classList<T>(kKind.resetKey)) loadEntries();
    return *registry::classList<T>(kKind.resetKey);
}

template <class T>
void RegistryEntry<T>::loadEntries() {
    registry::loadEntries<T>(registry::classList<T>(kKind.resetKey), T::rowTable().selectSQL(kKind.order).c_str());
}

template <class T>
std::shared_ptr<T> RegistryEntry<T>::entryByID(uint64_t id) {
    return registry::entryByID(entries(), id);
}

template <class T>
void RegistryEntry<T>::addEntry(const std::shared_ptr<T>& e) {
    registry::addEntry<T>(registry::classList<T>(kKind.resetKey), &entries, e);
}

template <class T>
void RegistryEntry<T>::deleteEntry(const std::shared_ptr<T>& e, void (T::*deleteRow)()) {
    registry::deleteEntry<T>(registry::classList<T>(kKind.resetKey), &entries, e, deleteRow);
}

template <class T>
void RegistryEntry<T>::saveEntries() {
    registry::saveEntries(registry::classList<T>(kKind.resetKey));
}

template <class T>
std::string RegistryEntry<T>::typeName(int32_t type) {
    return registry::typeName(kKind.typeNames, kKind.typeCount, type);
}

template <class T>
std::optional<typename RegistryEntry<T>::PathSet> RegistryEntry<T>::objectPaths(uint64_t id, std::optional<PathSet> set) {
    return registry::objectPathList(kKind.usagesSQL, id, std::move(set));
}

template <class T>
bool RegistryEntry<T>::saveRow() {
    if (!isNeedSave_ && kivID_ != 0) return true;
    auto& self = static_cast<T&>(*this);
    auto id = registry::rowWriter<T>().write(self, kivID_);
    if (!id) return false;
    // Undone when the save's transaction does not commit.
    SaveJournal::remember([weak = self.weak_from_this(), oldID = kivID_] {
        if (auto e = weak.lock()) {
            RegistryEntry& entry = *e;
            entry.kivID_ = oldID;
            entry.isNeedSave_ = true;
        }
    });
    kivID_ = *id;
    isNeedSave_ = false;
    return true;
}

template <class T>
void RegistryEntry<T>::deleteOwnRow() {
    registry::rowWriter<T>().deleteRow(kivID_);
}

template <class T>
bool RegistryEntry<T>::takeNewer(const RegistryEntry& other) {
    // The newer record wins: take the other's fields only when it is newer than this entry.
    if (!other.timestamp_) return false;
    if (timestamp_ && *timestamp_ >= *other.timestamp_) return false;
    if (other.name_) name_ = other.name_;
    if (other.shortName_) shortName_ = other.shortName_;
    if (other.key_) key_ = other.key_;
    if (other.icon_) icon_ = other.icon_;
    timestamp_ = other.timestamp_;
    markKeepingStamp();
    isNeedUpdate_ = false;
    return true;
}

template <class T>
rowtable::Column<T> RegistryEntry<T>::nameColumn(const char* column) {
    return {column, [](T& e, platform::Statement& st, int i) { st.bindTextOrNull(i, e.name_); },
            [](T& e, const platform::Statement& st, int c) { e.setName(st.columnText(c)); }};
}

template <class T>
rowtable::Column<T> RegistryEntry<T>::shortNameColumn(const char* column) {
    return {column, [](T& e, platform::Statement& st, int i) { st.bindTextOrNull(i, e.shortName_); },
            [](T& e, const platform::Statement& st, int c) { e.setShortName(st.columnText(c)); }};
}

template <class T>
rowtable::Column<T> RegistryEntry<T>::keyColumn(const char* column) {
    return {column, [](T& e, platform::Statement& st, int i) { st.bindTextOrNull(i, e.key_); },
            [](T& e, const platform::Statement& st, int c) { e.setKey(st.columnText(c)); }};
}

template <class T>
rowtable::Column<T> RegistryEntry<T>::iconColumn(const char* column) {
    return {column, [](T& e, platform::Statement& st, int i) { registry::bindIcon(st, i, e.icon_); },
            [](T& e, const platform::Statement& st, int c) { e.setIcon(registry::readIcon(st, c)); }};
}

template <class T>
rowtable::Column<T> RegistryEntry<T>::timestampColumn(const char* column) {
    return {column, [](T& e, platform::Statement& st, int i) { registry::bindDate(st, i, e.timestamp_); },
            [](T& e, const platform::Statement& st, int c) { e.setTimestamp(registry::readDate(st, c)); }};
}

