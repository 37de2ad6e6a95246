/*
 * Moves the optional values of registry entries between memory, SQL rows and keyed archives, and
 * runs the lookups that go with them. Absence has one form on each side: an unset date or an icon
 * without bytes is bound as NULL, and the readers turn it back into nothing. Queries take the
 * connection from the shared delegate and a statement from a process-wide table keyed by SQL text,
 * so without an open database they give back what they were given.
 */
#include "core/RegistrySupport.h"

#include <unordered_map>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/kivDiagramm.h"
#include "core/RowSupport.h"
#include "platform/foundation/database/DatabaseLock.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/text/Localization.h"

namespace registry {

namespace {
constexpr const char* kGUIDFormat = "%@-%s-%lu";
constexpr const char* kUnknownType = "Unknown type";
}

platform::HeldStatement& heldStatement(const char* sql) {
    // Holders live for the process; each is prepared on first use and reused after. The
    // table is guarded by the database lock itself, not a lock of its own: a holder registers
    // under the database lock, and saves ask for statements while they hold it, so a second
    // lock here would be taken in both orders.
    static std::unordered_map<std::string, std::unique_ptr<platform::HeldStatement>> held;
    platform::DatabaseLock guard;
    // A new text gets an empty slot here, filled below. Holders sit on the heap and are not
    // erased, so a returned reference survives later growth of the map.
    auto& slot = held[sql];
    if (!slot) slot = std::make_unique<platform::HeldStatement>(sql);
    return *slot;
}

platform::Database* database() {
    auto d = AppDelegate_Base::sharedDelegate();
    if (!d || !d->database().isOpen()) return nullptr;
    return &d->database();
}

void reportStep(const char* key, const platform::SqlResult& r) {
    AppDelegate_Base::reportShared(errortext::make(key, r.message()));
}

void bindDate(platform::Statement& st, int index, const OptDate& d) {
    if (d) {
        st.bindDouble(index, *d);
    } else {
        st.bindNull(index);
    }
}

OptDate readDate(const platform::Statement& st, int column) {
    double v = st.columnDouble(column);
    // NULL reads as 0 too, so this one test covers both.
    if (v == 0) return std::nullopt;
    return v;
}

void bindIcon(platform::Statement& st, int index, const std::shared_ptr<platform::Image>& icon) {
    if (icon && !icon->pngData().empty()) {
        st.bindBlob(index, icon->pngData());
    } else {
        st.bindNull(index);
    }
}

std::shared_ptr<platform::Image> readIcon(const platform::Statement& st, int column) {
    auto bytes = st.columnBlob(column);
    if (bytes.empty()) return nullptr;
    auto img = platform::Image::fromPNG(bytes);
    // Bytes that do not decode give no icon, the same as an empty blob.
    return img ? std::make_shared<platform::Image>(*img) : nullptr;
}

void encodeIcon(platform::KeyedArchiver& coder, const std::string& key,
                const std::shared_ptr<platform::Image>& icon) {
    // Without an icon the key is left out of the archive, which decodeIcon checks for first;
    // encodeDate instead writes a null under its key.
    if (icon && !icon->pngData().empty()) coder.encodeData(key, icon->pngData());
}

std::shared_ptr<platform::Image> decodeIcon(platform::KeyedUnarchiver& coder, const std::string& key) {
    if (!coder.containsValueForKey(key)) return nullptr;
    auto bytes = coder.decodeData(key);
    if (bytes.empty()) return nullptr;
    auto img = platform::Image::fromPNG(bytes);
    return img ? std::make_shared<platform::Image>(*img) : nullptr;
}

void encodeDate(platform::KeyedArchiver& coder, const std::string& key, const OptDate& d) {
    if (d) {
        coder.encodeDate(key, *d);
    } else {
        coder.encodeObject(key, nullptr);
    }
}

std::optional<std::string> registryGUID(const std::optional<std::string>& key, const char* tag, uint64_t id) {
    if (key) return key;
    // Id 0 means the entry has no row yet, so no identifier can be built from it.
    if (id == 0) return std::nullopt;
    auto base = AppDelegate_Base::kivGUID();
    if (!base) return std::nullopt;
    // With base "B", tag "loc" and id 7 this gives "B-loc-7".
    return platform::format(kGUIDFormat, *base, tag, id);
}

std::optional<PathSet> objectPathList(const char* sql, uint64_t id, std::optional<PathSet> set) {
    platform::Database* db = database();
    if (db == nullptr) return set;
    auto use = heldStatement(sql).use(*db);
    if (!use) {
        rowsupport::reportPrepareFailure(use);
        return set;
    }
    // Parameters count from 1, the result columns below from 0.
    use->bindInt64(1, static_cast<int64_t>(id));
    platform::SqlResult step = use->step();
    for (; step.isRow(); step = use->step()) {
        if (!set) set.emplace();
        // The set keeps a repeated pair once: rows (3, 8), (3, 8) and (3, 9) add two paths.
        set->emplace(static_cast<uint64_t>(use->columnInt64(0)), static_cast<uint64_t>(use->columnInt64(1)));
    }
    // The last step is either the normal end or a failure; paths gathered before it are returned
    // in both cases.
    rowsupport::endOfRows(step);
    return set;
}

std::string typeName(const char* const* names, int32_t count, int32_t type) {
    // With count 3, types 0 to 2 index the names, while -1 and 3 fall through to the unknown text.
    if (type >= 0 && type < count) return platform::localized(names[type]);
    return platform::localized(kUnknownType);
}

void saveCachedDiagrams() { AppDelegate_Base::saveShared(); }

void updateDiagrammView() {
    if (auto d = AppDelegate_Base::sharedDelegate()) d->updateDiagrammView();
}

}  // namespace registry
