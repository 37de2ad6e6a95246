#pragma once
// What an entry of the three registries (work resources, materials, locations) has in common,
// and the class-wide registry of its kind, loaded from the kind's table on first use. `T` is
// the entry's class; it gives its row table (`T::rowTable()`), and its source defines
// `RegistryEntry<T>::kKind` and instantiates the class (the members are in core/RegistryList.h).
//
// Invariants:
// - The registry is absent until first used; once loaded it stays (also empty, also after a
//   failed load) until the process state is reset. Entries are shared, never copied.
// - `kivID` is 0 until the first insert; a failed insert gives no id, and an insert whose
//   transaction does not commit gives its id back (SaveJournal).
// - `setIsNeedSave(true)` stamps the timestamp; `markKeepingStamp` marks without a stamp (a
//   calendar setting, or fields taken with the other entry's stamp).
// - A merge takes the other entry's fields only when the other is newer.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Vocabulary.h"
#include "platform/foundation/archives/Coding.h"
#include "platform/foundation/geometry/Geometry.h"

namespace rowtable {
template <class Record>
class Table;
template <class Record>
struct Column;
}  // namespace rowtable
namespace platform {
class Image;
class Statement;
namespace gfx {
class Context;
}
}  // namespace platform

// Which text of an entry a lookup by text compares (`...ByString`'s mode); exact comparison.
enum RegistryMatch : int32_t {
    RegistryMatchKey = 0,        // the GUID (any number not below)
    RegistryMatchName = 1,       // the name
    RegistryMatchShortName = 2,  // the short name
    RegistryMatchUnitsName = 3,  // the units name (materials only)
};

// The texts that tell one registry from another.
struct RegistryKind {
    const char* className;   // the archive's class name
    const char* resetKey;    // the registry's process reset
    const char* order;       // the ORDER clause of the registry's select
    const char* usagesSQL;   // (diagramm_id, object_id) of the objects that name one id
    const char* guidTag;     // the GUID of an entry without a key: "<base GUID>-<tag>-<id>"
    const char* const* typeNames;
    int32_t typeCount;
};

template <class T>
class RegistryEntry : public platform::Coding, public std::enable_shared_from_this<T> {
public:
    using List = std::vector<std::shared_ptr<T>>;
    // (diagram identifier, object identifier) of each object that names an entry.
    using PathSet = std::set<std::pair<uint64_t, uint64_t>>;

    static std::shared_ptr<T> create() { return std::make_shared<T>(); }
    static void registerCodingClass();
    // The entry of a row selected by T::rowTable().selectSQL(), not marked for saving.
    static std::shared_ptr<T> loadFrom(platform::Statement* st);

    std::string codingClassName() const override { return kKind.className; }

    // The key when the entry has one, else a GUID made of its row id; none without either.
    OptString kivGUID() const;
    void setIsNeedSave(bool v);
    bool isNeedSave() const { return isNeedSave_; }
    bool isNeedUpdate() const { return isNeedUpdate_; }
    void setIsNeedUpdate(bool v) { isNeedUpdate_ = v; }

    uint64_t kivID() const { return kivID_; }
    void setKivID(uint64_t v) { kivID_ = v; }
    const OptString& name() const { return name_; }
    void setName(const OptString& v) { name_ = v; }
    const OptString& shortName() const { return shortName_; }
    void setShortName(const OptString& v) { shortName_ = v; }
    const OptString& key() const { return key_; }
    void setKey(const OptString& v) { key_ = v; }
    const std::shared_ptr<platform::Image>& icon() const { return icon_; }
    void setIcon(const std::shared_ptr<platform::Image>& v) { icon_ = v; }
    const OptDate& timestamp() const { return timestamp_; }
    void setTimestamp(const OptDate& v) { timestamp_ = v; }

protected:
    static const RegistryKind kKind;

    RegistryEntry() { registerCodingClass(); }
    // Owed to the file, the timestamp kept.
    void markKeepingStamp() { isNeedSave_ = true; }

    // ---- the registry ----
    static const List& entries();
    // Reads the registry afresh from its rows.
    static void loadEntries();
    static std::shared_ptr<T> entryByID(uint64_t id);
    static void addEntry(const std::shared_ptr<T>& e);
    // Deletes the entry's row through its deleteRow and drops it from the registry.
    static void deleteEntry(const std::shared_ptr<T>& e, void (T::*deleteRow)());
    static void saveEntries();
    static std::string typeName(int32_t type);
    static std::optional<PathSet> objectPaths(uint64_t id, std::optional<PathSet> set);

    // ---- the entry's row ----
    // Writes the row when the entry is marked or has none yet. False when that write failed:
    // the entry stays marked and keeps its id.
    bool saveRow();
    void deleteOwnRow();
    // Takes the other's key, names and icon (those it has), timestamp and marks, when the
    // other is newer; says whether it was, so the entry takes its own fields too.
    bool takeNewer(const RegistryEntry& other);

    // The row table's columns of the fields above.
    static rowtable::Column<T> nameColumn(const char* column);
    static rowtable::Column<T> shortNameColumn(const char* column);
    static rowtable::Column<T> keyColumn(const char* column);
    static rowtable::Column<T> iconColumn(const char* column);
    static rowtable::Column<T> timestampColumn(const char* column);

    uint64_t kivID_ = 0;
    OptString name_, shortName_, key_;
    std::shared_ptr<platform::Image> icon_;
    OptDate timestamp_;
    bool isNeedSave_ = true;
    bool isNeedUpdate_ = false;
};
