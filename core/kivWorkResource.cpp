// The work-resource registry: its list, rows, archive form, look-ups and merge.
//
// Rows are written through statements held for the process, under the database lock.
// Only "done" counts as a successful write: a failed write is reported, keeps the entry
// marked as needing a save and gives it no row id.
#include "core/kivWorkResource.h"
#include "core/SaveJournal.h"

#include <mutex>

#include "core/RegistryList.h"
#include "core/RegistrySupport.h"
#include "core/RowTable.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"

namespace {

constexpr const char* kWorkResourceOrder = "ORDER BY wr_name";
constexpr const char* kDeleteWorkResource = "DELETE FROM kiv_work_resource WHERE resource_id=?";
constexpr const char* kWorkResourceUsages =
    "SELECT diagramm_id,object_id FROM kiv_object o,kiv_object_link l WHERE linked_id=? AND ol_object_id=object_id "
    "AND link_type=1";
constexpr const char* kWorkResourceGUIDTag = "WR";
constexpr const char* kWorkResourceResetKey = "kivWorkResource.registry";

namespace wrkey {
constexpr const char* kivID = "kivWorkResource-kivID";
constexpr const char* resourceType = "kivWorkResource-resourceType";
constexpr const char* name = "kivWorkResource-name";
constexpr const char* shortName = "kivWorkResource-shortName";
constexpr const char* key = "kivWorkResource-key";
constexpr const char* eMail = "kivWorkResource-eMail";
constexpr const char* iconData = "kivWorkResource-iconData";
constexpr const char* icon = "kivWorkResource-icon";
constexpr const char* calendarID = "kivWorkResource-calendarID";
constexpr const char* exceptions = "kivWorkResource-exceptions";
constexpr const char* personStringID = "kivWorkResource-addressBookPersonStringID";
constexpr const char* personID = "kivWorkResource-addressBookPersonID";
constexpr const char* colorRed = "kivWorkResource-colorRedF";
constexpr const char* colorGreen = "kivWorkResource-colorGreenF";
constexpr const char* colorBlue = "kivWorkResource-colorBlueF";
constexpr const char* colorAlpha = "kivWorkResource-colorAlphaF";
constexpr const char* timestamp = "kivWorkResource-timestamp";
}  // namespace wrkey

constexpr const char* kWorkResourceTypeNames[] = {"Human", "Equipment", "Company"};

std::optional<kivWorkResource::List>& workResourceList() {
    return registry::classList<kivWorkResource>(kWorkResourceResetKey);
}

}  // namespace

kivWorkResource::kivWorkResource() { registerCodingClass(); }
kivWorkResource::~kivWorkResource() = default;

void kivWorkResource::registerCodingClass() {
    static std::once_flag once;
    std::call_once(once, [] { platform::CodingRegistry::registerClass<kivWorkResource>("kivWorkResource", {"NSObject"}); });
}

const rowtable::Table<kivWorkResource>& kivWorkResource::rowTable() {
    using St = platform::Statement;
    using R = kivWorkResource;
    static const rowtable::Table<kivWorkResource> table("kiv_work_resource", "resource_id", {
        {"resource_type", [](R& r, St& st, int i) { st.bindInt64(i, r.resourceType_); },
         [](R& r, const St& st, int c) { r.setResourceType(static_cast<int32_t>(st.columnInt64(c))); }},
        {"resource_flags", [](R& r, St& st, int i) { st.bindInt64(i, r.flags()); },
         [](R& r, const St& st, int c) { r.setFlags(st.columnInt64(c)); }},
        {"wr_name", [](R& r, St& st, int i) { st.bindTextOrNull(i, r.name_); },
         [](R& r, const St& st, int c) { r.setName(st.columnText(c)); }},
        {"wr_short_name", [](R& r, St& st, int i) { st.bindTextOrNull(i, r.shortName_); },
         [](R& r, const St& st, int c) { r.setShortName(st.columnText(c)); }},
        {"wr_key", [](R& r, St& st, int i) { st.bindTextOrNull(i, r.key_); },
         [](R& r, const St& st, int c) { r.setKey(st.columnText(c)); }},
        {"wr_mail", [](R& r, St& st, int i) { st.bindTextOrNull(i, r.eMail_); },
         [](R& r, const St& st, int c) { r.setEMail(st.columnText(c)); }},
        {"contacts_id", [](R& r, St& st, int i) { st.bindInt64(i, r.addressBookPersonID_); },
         [](R& r, const St& st, int c) {
             const auto person = static_cast<int32_t>(st.columnInt64(c));
             r.setAddressBookPersonID(person == 0 ? -1 : person);
         }},
        {"wr_icon", [](R& r, St& st, int i) { registry::bindIcon(st, i, r.icon_); },
         [](R& r, const St& st, int c) { r.setIcon(registry::readIcon(st, c)); }},
        {"wr_calendar_id", [](R& r, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(r.calendarID_)); },
         [](R& r, const St& st, int c) { r.setCalendarID(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"wr_calendar_exceptions", [](R& r, St& st, int i) { st.bindBlobOrNull(i, r.exceptionsData()); },
         [](R& r, const St& st, int c) {
             auto bytes = st.columnBlob(c);
             if (!bytes.empty()) r.setExceptions(exceptionsFromData(bytes));
         }},
        {"wr_color_red", [](R& r, St& st, int i) { st.bindDouble(i, r.colorRed_); },
         [](R& r, const St& st, int c) { r.setColorRed(st.columnDouble(c)); }},
        {"wr_color_green", [](R& r, St& st, int i) { st.bindDouble(i, r.colorGreen_); },
         [](R& r, const St& st, int c) { r.setColorGreen(st.columnDouble(c)); }},
        {"wr_color_blue", [](R& r, St& st, int i) { st.bindDouble(i, r.colorBlue_); },
         [](R& r, const St& st, int c) { r.setColorBlue(st.columnDouble(c)); }},
        {"wr_color_alpha", [](R& r, St& st, int i) { st.bindDouble(i, r.colorAlpha_); },
         [](R& r, const St& st, int c) { r.setColorAlpha(st.columnDouble(c)); }},
        {"wr_timestamp", [](R& r, St& st, int i) { registry::bindDate(st, i, r.timestamp_); },
         [](R& r, const St& st, int c) { r.setTimestamp(registry::readDate(st, c)); }},
    });
    return table;
}

// ---- registry ----

const kivWorkResource::List& kivWorkResource::workResources() {
    if (!workResourceList()) loadWorkResources();
    return *workResourceList();
}

void kivWorkResource::loadWorkResources() {
    registry::loadEntries<kivWorkResource>(workResourceList(), rowTable().selectSQL(kWorkResourceOrder).c_str());
}

std::shared_ptr<kivWorkResource> kivWorkResource::loadFrom(platform::Statement* st) {
    if (st == nullptr) return nullptr;
    auto r = create();
    r->setKivID(static_cast<uint64_t>(st->columnInt64(rowtable::kRowIDColumn)));
    rowTable().read(*r, *st);
    r->setIsNeedSave(false);
    return r;
}

std::shared_ptr<kivWorkResource> kivWorkResource::workResourceByID(uint64_t id) {
    return registry::entryByID(workResources(), id);
}

std::shared_ptr<kivWorkResource> kivWorkResource::workResourceByString(const OptString& text, int32_t mode) {
    if (!text) return nullptr;
    return registry::entryByText(workResources(), *text, [mode](const kivWorkResource& r) {
        return mode == 1 ? r.name() : mode == 2 ? r.shortName() : r.kivGUID();
    });
}

std::shared_ptr<kivWorkResource> kivWorkResource::equalResource(const std::shared_ptr<kivWorkResource>& other) {
    return registry::equalEntry(other, &workResourceByString);
}

void kivWorkResource::addWorkResource(const std::shared_ptr<kivWorkResource>& r) {
    registry::addEntry(workResourceList(), &workResources, r);
}

void kivWorkResource::deleteWorkResource(const std::shared_ptr<kivWorkResource>& r) {
    registry::deleteEntry<kivWorkResource>(workResourceList(), &workResources, r, &kivWorkResource::deleteResource);
}

void kivWorkResource::saveResources() { registry::saveEntries(workResourceList()); }

std::string kivWorkResource::workResourceTypeName(int32_t type) {
    return registry::typeName(kWorkResourceTypeNames, type);
}

std::optional<kivWorkResource::PathSet> kivWorkResource::objectPathListForResource(uint64_t id,
                                                                                    std::optional<PathSet> set) {
    return registry::objectPathList(kWorkResourceUsages, id, std::move(set));
}

// ---- the entry ----

OptString kivWorkResource::kivGUID() const {
    return registry::registryGUID(key_, kWorkResourceGUIDTag, kivID_);
}

void kivWorkResource::setIsNeedSave(bool v) {
    isNeedSave_ = v;
    if (v) timestamp_ = platform::Clock::now();
}

std::string kivWorkResource::shortestName() const {
    if (shortName_ && !shortName_->empty()) return *shortName_;
    return name_.value_or("");
}

void kivWorkResource::save() {
    if (!isNeedSave_ && kivID_ != 0) {
        if (isNeedUpdate_) updateObjects();
        return;
    }
    const auto& table = rowTable();
    auto id = registry::saveRow(table.insertSQL().c_str(), table.updateSQL().c_str(), kivID_, table.idParameter(),
                                [this](platform::Statement& st) { rowTable().bind(*this, st); });
    if (!id) return;
    // Undone when the save's transaction does not commit.
    SaveJournal::remember([weak = weak_from_this(), oldID = kivID_] {
        if (auto self = weak.lock()) {
            self->kivID_ = oldID;
            self->isNeedSave_ = true;
        }
    });
    kivID_ = *id;
    isNeedSave_ = false;
    if (isNeedUpdate_) updateObjects();
}

void kivWorkResource::deleteResource() {
    deleteWorkResourceUsage(kivID_);
    registry::deleteRow(kDeleteWorkResource, kivID_);
}

void kivWorkResource::updateFrom(const kivWorkResource& other) {
    // The newer record wins: take the other's fields only when it is newer than this entry.
    if (!other.timestamp_) return;
    if (timestamp_ && *timestamp_ >= *other.timestamp_) return;
    if (other.name_) name_ = other.name_;
    if (other.shortName_) shortName_ = other.shortName_;
    if (other.key_) key_ = other.key_;
    if (other.eMail_) eMail_ = other.eMail_;
    if (other.icon_) icon_ = other.icon_;
    if (calendarID_ != other.calendarID_) {
        calendarID_ = other.calendarID_;
        calendar_.reset();
        activeCalendar_.reset();
    }
    colorRed_ = other.colorRed_;
    colorGreen_ = other.colorGreen_;
    colorBlue_ = other.colorBlue_;
    colorAlpha_ = other.colorAlpha_;
    timestamp_ = other.timestamp_;
    isNeedSave_ = true;
    isNeedUpdate_ = false;
}

// ---- archive ----

void kivWorkResource::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt64(wrkey::kivID, static_cast<int64_t>(kivID_));
    coder.encodeInt64(wrkey::resourceType, resourceType_);
    coder.encodeOptionalString(wrkey::name, name_);
    coder.encodeOptionalString(wrkey::shortName, shortName_);
    coder.encodeOptionalString(wrkey::key, key_);
    coder.encodeOptionalString(wrkey::eMail, eMail_);
    registry::encodeIcon(coder, wrkey::iconData, icon_);
    coder.encodeInt64(wrkey::calendarID, static_cast<int64_t>(calendarID_));
    encodeExceptions(coder, wrkey::exceptions);
    coder.encodeOptionalString(wrkey::personStringID, addressBookPersonStringID_);
    coder.encodeInt32(wrkey::personID, addressBookPersonID_);
    coder.encodeFloat(wrkey::colorRed, static_cast<float>(colorRed_));
    coder.encodeFloat(wrkey::colorGreen, static_cast<float>(colorGreen_));
    coder.encodeFloat(wrkey::colorBlue, static_cast<float>(colorBlue_));
    coder.encodeFloat(wrkey::colorAlpha, static_cast<float>(colorAlpha_));
    registry::encodeDate(coder, wrkey::timestamp, timestamp_);
}

bool kivWorkResource::initWithCoder(platform::KeyedUnarchiver& coder) {
    kivID_ = static_cast<uint64_t>(coder.decodeInt64(wrkey::kivID));
    resourceType_ = static_cast<int32_t>(coder.decodeInt64(wrkey::resourceType));
    name_ = coder.decodeOptionalString(wrkey::name);
    shortName_ = coder.decodeOptionalString(wrkey::shortName);
    key_ = coder.decodeOptionalString(wrkey::key);
    eMail_ = coder.decodeOptionalString(wrkey::eMail);
    icon_ = registry::decodeIcon(coder, wrkey::icon);
    if (!icon_) icon_ = registry::decodeIcon(coder, wrkey::iconData);
    calendarID_ = static_cast<uint64_t>(coder.decodeInt64(wrkey::calendarID));
    exceptions_ = decodeExceptions(coder, wrkey::exceptions);
    addressBookPersonStringID_ = coder.decodeOptionalString(wrkey::personStringID);
    addressBookPersonID_ = coder.decodeInt32(wrkey::personID);
    if (addressBookPersonID_ == 0) addressBookPersonID_ = -1;
    colorRed_ = coder.decodeFloat(wrkey::colorRed);
    colorGreen_ = coder.decodeFloat(wrkey::colorGreen);
    colorBlue_ = coder.decodeFloat(wrkey::colorBlue);
    colorAlpha_ = coder.decodeFloat(wrkey::colorAlpha);
    timestamp_ = coder.decodeDate(wrkey::timestamp);
    calendar_.reset();
    activeCalendar_.reset();
    isNeedSave_ = true;
    isNeedUpdate_ = false;
    return !coder.failed();
}
