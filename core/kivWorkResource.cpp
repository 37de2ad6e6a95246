// The work-resource registry: its list, rows, archive form, look-ups and merge.
//
// Rows are written through statements held for the process, under the database lock.
// Only "done" counts as a successful write: a failed write is reported, keeps the entry
// marked as needing a save and gives it no row id.
#include "core/kivWorkResource.h"

#include <iterator>

#include "core/RegistryList.h"
#include "core/RegistrySupport.h"
#include "core/RowTable.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"

namespace {

// Passed to kKind together with its length, so a name added at the end needs no second edit.
// Inserting one in the middle would shift the position of those after it.
constexpr const char* kWorkResourceTypeNames[] = {"Human", "Equipment", "Company"};

namespace wrkey {
// Keys shared by encodeWithCoder and initWithCoder. They are part of the archive format: with a
// changed string, the field in existing archives is no longer found.
constexpr const char* kivID = "kivWorkResource-kivID";
constexpr const char* resourceType = "kivWorkResource-resourceType";
constexpr const char* name = "kivWorkResource-name";
constexpr const char* shortName = "kivWorkResource-shortName";
constexpr const char* key = "kivWorkResource-key";
constexpr const char* eMail = "kivWorkResource-eMail";
constexpr const char* iconData = "kivWorkResource-iconData";
// Only read, never written here: the encoder stores the icon under iconData, and the decoder tries
// this key first.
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

}  // namespace

// Ties the shared registry code to this record type. Entries are ordered by wr_name, and the query
// takes one resource id and yields the diagram and object ids of the objects linked to it with
// link type 1.
template <>
const RegistryKind RegistryEntry<kivWorkResource>::kKind = {
    "kivWorkResource",
    "kivWorkResource.registry",
    "ORDER BY wr_name",
    "SELECT diagramm_id,object_id FROM kiv_object o,kiv_object_link l WHERE linked_id=? AND ol_object_id=object_id "
    "AND link_type=1",
    "WR",
    kWorkResourceTypeNames,
    static_cast<int32_t>(std::size(kWorkResourceTypeNames)),
};
// Explicit instantiation: the registry template's members for this type are generated in this
// translation unit, after kKind has been defined.
template class RegistryEntry<kivWorkResource>;

kivWorkResource::kivWorkResource() = default;
kivWorkResource::~kivWorkResource() = default;

const rowtable::Table<kivWorkResource>& kivWorkResource::rowTable() {
    using St = platform::Statement;
    using R = kivWorkResource;
    // Built once, on the first call, and then shared. Each entry keeps a column's name, bind and
    // read together, so a column is added or removed in one place and the two directions can't
    // drift apart.
    static const rowtable::Table<kivWorkResource> table("kiv_work_resource", "resource_id", {
        {"resource_type", [](R& r, St& st, int i) { st.bindInt64(i, r.resourceType_); },
         [](R& r, const St& st, int c) { r.setResourceType(static_cast<int32_t>(st.columnInt64(c))); }},
        {"resource_flags", [](R& r, St& st, int i) { st.bindInt64(i, r.flags()); },
         [](R& r, const St& st, int c) { r.setFlags(st.columnInt64(c)); }},
        nameColumn("wr_name"),
        shortNameColumn("wr_short_name"),
        keyColumn("wr_key"),
        {"wr_mail", [](R& r, St& st, int i) { st.bindTextOrNull(i, r.eMail_); },
         [](R& r, const St& st, int c) { r.setEMail(st.columnText(c)); }},
        {"contacts_id", [](R& r, St& st, int i) { st.bindInt64(i, r.addressBookPersonID_); },
         [](R& r, const St& st, int c) {
             const auto person = static_cast<int32_t>(st.columnInt64(c));
             // A stored 0 becomes -1, the field's initial value, so both spellings end up the same
             // in memory: 0 gives -1 and 17 stays 17.
             r.setAddressBookPersonID(person == 0 ? -1 : person);
         }},
        iconColumn("wr_icon"),
        {"wr_calendar_id", [](R& r, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(r.calendarID_)); },
         [](R& r, const St& st, int c) { r.setCalendarID(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"wr_calendar_exceptions", [](R& r, St& st, int i) { st.bindBlobOrNull(i, r.exceptionsData()); },
         [](R& r, const St& st, int c) {
             auto bytes = st.columnBlob(c);
             // An empty blob is not decoded and leaves exceptions_ as it was, which for a new
             // entry means no list at all rather than an empty one.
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
        timestampColumn("wr_timestamp"),
    });
    return table;
}

// ---- registry ----

std::shared_ptr<kivWorkResource> kivWorkResource::workResourceByString(const OptString& text, int32_t mode) {
    if (!text) return nullptr;
    // A mode other than name or short name compares the GUID. Missing text was answered with null
    // above, so it can't match entries whose own field is missing.
    return registry::entryByText(workResources(), *text, [mode](const kivWorkResource& r) {
        return mode == RegistryMatchName ? r.name() : mode == RegistryMatchShortName ? r.shortName() : r.kivGUID();
    });
}

std::shared_ptr<kivWorkResource> kivWorkResource::equalResource(const std::shared_ptr<kivWorkResource>& other) {
    // Uses workResourceByString as its look-up, so a change to the matching there also changes
    // which resources count as equal here.
    return registry::equalEntry(other, &workResourceByString);
}

std::optional<kivWorkResource::PathSet> kivWorkResource::objectPathListForResource(uint64_t id, std::optional<PathSet> set) {
    return objectPaths(id, std::move(set));
}

// ---- the entry ----

std::string kivWorkResource::shortestName() const {
    // A short name that is present but empty counts as missing. The short name wins without
    // comparing lengths, and with neither name the result is an empty string.
    if (shortName_ && !shortName_->empty()) return *shortName_;
    return name_.value_or("");
}

// A failed write keeps the objects' update pending with the entry.
void kivWorkResource::save() {
    if (saveRow() && isNeedUpdate_) updateObjects();
}

void kivWorkResource::deleteResource() {
    // Done before the own row is deleted, while kivID_ still names the resource whose usage has to
    // go.
    deleteWorkResourceUsage(kivID_);
    deleteOwnRow();
}

// Merges another copy of the same resource into this one. takeNewer() decides first; when it
// refuses, none of the fields below change.
void kivWorkResource::updateFrom(const kivWorkResource& other) {
    if (!takeNewer(other)) return;
    // A missing address doesn't erase a known one, whereas the calendar id and colours below are
    // taken over as they are.
    if (other.eMail_) eMail_ = other.eMail_;
    if (calendarID_ != other.calendarID_) {
        calendarID_ = other.calendarID_;
        // Both cached calendars were resolved for the old id, so they are dropped with it. With an
        // unchanged id they stay valid and are kept.
        calendar_.reset();
        activeCalendar_.reset();
    }
    colorRed_ = other.colorRed_;
    colorGreen_ = other.colorGreen_;
    colorBlue_ = other.colorBlue_;
    colorAlpha_ = other.colorAlpha_;
}

// ---- archive ----

void kivWorkResource::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt64(wrkey::kivID, static_cast<int64_t>(kivID_));
    coder.encodeInt64(wrkey::resourceType, resourceType_);
    coder.encodeOptionalString(wrkey::name, name_);
    coder.encodeOptionalString(wrkey::shortName, shortName_);
    coder.encodeOptionalString(wrkey::key, key_);
    coder.encodeOptionalString(wrkey::eMail, eMail_);
    // Stored under iconData, the key the decoder falls back to when it finds nothing under icon.
    registry::encodeIcon(coder, wrkey::iconData, icon_);
    coder.encodeInt64(wrkey::calendarID, static_cast<int64_t>(calendarID_));
    encodeExceptions(coder, wrkey::exceptions);
    coder.encodeOptionalString(wrkey::personStringID, addressBookPersonStringID_);
    coder.encodeInt32(wrkey::personID, addressBookPersonID_);
    // Colours are narrowed to float here but kept as double in memory and in the row, so a round
    // trip isn't exact: 0.4 comes back as about 0.400000006. Compare colours from an archive with
    // a tolerance.
    coder.encodeFloat(wrkey::colorRed, static_cast<float>(colorRed_));
    coder.encodeFloat(wrkey::colorGreen, static_cast<float>(colorGreen_));
    coder.encodeFloat(wrkey::colorBlue, static_cast<float>(colorBlue_));
    coder.encodeFloat(wrkey::colorAlpha, static_cast<float>(colorAlpha_));
    registry::encodeDate(coder, wrkey::timestamp, timestamp_);
}

// Overwrites the entry field by field and reports failure only at the end, so after a false result
// the entry may be partly filled and shouldn't be used.
bool kivWorkResource::initWithCoder(platform::KeyedUnarchiver& coder) {
    kivID_ = static_cast<uint64_t>(coder.decodeInt64(wrkey::kivID));
    resourceType_ = static_cast<int32_t>(coder.decodeInt64(wrkey::resourceType));
    name_ = coder.decodeOptionalString(wrkey::name);
    shortName_ = coder.decodeOptionalString(wrkey::shortName);
    key_ = coder.decodeOptionalString(wrkey::key);
    eMail_ = coder.decodeOptionalString(wrkey::eMail);
    // Tries the icon key first and the iconData key only when that gave no image, so archives with
    // either one can be read.
    icon_ = registry::decodeIcon(coder, wrkey::icon);
    if (!icon_) icon_ = registry::decodeIcon(coder, wrkey::iconData);
    calendarID_ = static_cast<uint64_t>(coder.decodeInt64(wrkey::calendarID));
    exceptions_ = decodeExceptions(coder, wrkey::exceptions);
    addressBookPersonStringID_ = coder.decodeOptionalString(wrkey::personStringID);
    addressBookPersonID_ = coder.decodeInt32(wrkey::personID);
    // The same rule as in the row reader: 0 is turned into -1, so code using the id has one value
    // to test for.
    if (addressBookPersonID_ == 0) addressBookPersonID_ = -1;
    colorRed_ = coder.decodeFloat(wrkey::colorRed);
    colorGreen_ = coder.decodeFloat(wrkey::colorGreen);
    colorBlue_ = coder.decodeFloat(wrkey::colorBlue);
    colorAlpha_ = coder.decodeFloat(wrkey::colorAlpha);
    timestamp_ = coder.decodeDate(wrkey::timestamp);
    // Calendars cached before decoding belong to the previous calendarID_ and would otherwise
    // outlive it.
    calendar_.reset();
    activeCalendar_.reset();
    // The decoded content isn't in the entry's row yet, so it needs a save. With no update
    // pending, that save writes the row and doesn't go on to updateObjects().
    isNeedSave_ = true;
    isNeedUpdate_ = false;
    // One check covers all the reads above, which is why none of them is tested separately.
    return !coder.failed();
}
