#include "core/RegistrySupport.h"

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/kivDiagramm.h"
#include "core/RowSupport.h"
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

platform::Database* database() {
    auto d = AppDelegate_Base::sharedDelegate();
    if (!d || !d->database().isOpen()) return nullptr;
    return &d->database();
}

void reportPrepare(const platform::Statement& st) {
    AppDelegate_Base::reportShared(errortext::make(errortext::kPrepareRow, st.prepareResult().message()));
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
    return img ? std::make_shared<platform::Image>(*img) : nullptr;
}

void encodeIcon(platform::KeyedArchiver& coder, const std::string& key,
                const std::shared_ptr<platform::Image>& icon) {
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
    if (id == 0) return std::nullopt;
    auto base = AppDelegate_Base::kivGUID();
    if (!base) return std::nullopt;
    return platform::format(kGUIDFormat, *base, tag, id);
}

std::optional<PathSet> objectPathList(const char* sql, uint64_t id, std::optional<PathSet> set) {
    platform::Database* db = database();
    if (db == nullptr) return set;
    platform::DatabaseLock lock;
    platform::Statement st = db->prepare(sql);
    if (!st) {
        reportPrepare(st);
        return set;
    }
    st.bindInt64(1, static_cast<int64_t>(id));
    platform::SqlResult step;
    while ((step = st.step()).isRow()) {
        if (!set) set.emplace();
        set->emplace(static_cast<uint64_t>(st.columnInt64(0)), static_cast<uint64_t>(st.columnInt64(1)));
    }
    rowsupport::endOfRows(step);
    st.finalize();
    return set;
}

std::optional<uint64_t> saveRow(const char* insertSql, const char* updateSql, uint64_t id, int idIndex,
                                const std::function<void(platform::Statement&)>& bind) {
    platform::Database* db = database();
    if (db == nullptr) return std::nullopt;
    platform::DatabaseLock lock;
    const bool update = id != 0;
    platform::Statement st = db->prepare(update ? updateSql : insertSql);
    if (!st) {
        reportPrepare(st);
        return std::nullopt;
    }
    bind(st);
    return rowsupport::runSave(st, update, idIndex, id);
}

void deleteRow(const char* sql, uint64_t id) {
    platform::Database* db = database();
    if (db == nullptr) return;
    platform::DatabaseLock lock;
    platform::Statement st = db->prepare(sql);
    if (!st) {
        // Nothing was deleted: both the prepare and the delete are reported.
        reportPrepare(st);
        reportStep(errortext::kDelete, st.prepareResult());
        return;
    }
    st.bindInt64(1, static_cast<int64_t>(id));
    auto r = st.execute();
    if (!r.isDone()) reportStep(errortext::kDelete, r);
    st.finalize();
}

std::string typeName(const char* const* names, int32_t count, int32_t type) {
    if (type >= 0 && type < count) return platform::localized(names[type]);
    return platform::localized(kUnknownType);
}

void saveCachedDiagrams() { kivDiagramm::saveDiagramms(); }

void updateDiagrammView() {
    if (auto d = AppDelegate_Base::sharedDelegate()) d->updateDiagrammView();
}

}  // namespace registry
