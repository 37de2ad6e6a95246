// The location registry: its list, rows, archive form, look-ups and merge.
//
// Rows are written through statements held for the process, under the database lock.
// Only "done" counts as a successful write: a failed write is reported, keeps the entry
// marked as needing a save and gives it no row id.
#include "core/kivLocation.h"

#include <iterator>

#include "core/RegistryList.h"
#include "core/RegistrySupport.h"
#include "core/RowTable.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"

namespace {

// The kind below takes its count of names from this array with std::size, so a name added here
// needs no second edit.
constexpr const char* kLocationTypeNames[] = {"Geographical place", "Information location", "Logical position"};

namespace locationkey {
// encodeWithCoder and initWithCoder share these keys. Changing a string here means that values
// stored under the old one are no longer found when an earlier archive is read.
constexpr const char* kivID = "kivLocation-kivID";
constexpr const char* parentID = "kivLocation-kivParentLocationID";
constexpr const char* locationType = "kivLocation-locationType";
constexpr const char* name = "kivLocation-name";
constexpr const char* shortName = "kivLocation-shortName";
constexpr const char* key = "kivLocation-key";
constexpr const char* address = "kivLocation-address";
constexpr const char* roles = "kivLocation-locationRoles";
constexpr const char* latitude = "kivLocation-latitude";
constexpr const char* longitude = "kivLocation-longitude";
constexpr const char* accuracy = "kivLocation-accuracy";
constexpr const char* iconData = "kivLocation-iconData";
constexpr const char* timestamp = "kivLocation-timestamp";
}  // namespace locationkey

}  // namespace

// The usage query takes the location's id as its one parameter and yields diagram id, then object
// id, the order in which deleteLocationUsage unpacks each pair. link_type=4 keeps out links of
// other kinds whose linked_id happens to be the same number.
template <>
const RegistryKind RegistryEntry<kivLocation>::kKind = {
    "kivLocation",
    "kivLocation.registry",
    "ORDER BY l_name",
    "SELECT diagramm_id,object_id FROM kiv_object o,kiv_object_link l WHERE linked_id=? AND ol_object_id=object_id "
    "AND link_type=4",
    "LOC",
    kLocationTypeNames,
    static_cast<int32_t>(std::size(kLocationTypeNames)),
};
// The explicit instantiation emits the template's members for kivLocation in this file, using the
// definitions that are visible at this point. kKind is not generated from the template, because
// the specialisation above supplies it.
template class RegistryEntry<kivLocation>;

// Each column pairs its name with one lambda that binds the field and one that reads it back, so a
// column is added or changed in one place. Unsigned ids and role masks pass through int64_t in
// both directions; a value with the top bit set is bound as a negative number and regains its bits
// when read.
const rowtable::Table<kivLocation>& kivLocation::rowTable() {
    using St = platform::Statement;
    using R = kivLocation;
    // The table is built on the first call and then shared by all callers. The lambdas may touch
    // private fields because they are written inside a member function.
    static const rowtable::Table<kivLocation> table("kiv_location", "location_id", {
        {"parent_location_id", [](R& l, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(l.kivParentLocationID_)); },
         [](R& l, const St& st, int c) { l.setKivParentLocationID(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"location_type", [](R& l, St& st, int i) { st.bindInt64(i, l.locationType_); },
         [](R& l, const St& st, int c) { l.setLocationType(static_cast<int32_t>(st.columnInt64(c))); }},
        {"location_roles", [](R& l, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(l.locationRoles_)); },
         [](R& l, const St& st, int c) { l.setLocationRoles(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"location_flags", [](R& l, St& st, int i) { st.bindInt64(i, l.flags_); },
         [](R& l, const St& st, int c) { l.setFlags(st.columnInt64(c)); }},
        nameColumn("l_name"),
        shortNameColumn("l_short_name"),
        keyColumn("l_key"),
        {"l_address", [](R& l, St& st, int i) { st.bindTextOrNull(i, l.address_); },
         [](R& l, const St& st, int c) { l.setAddress(st.columnText(c)); }},
        {"l_latitude", [](R& l, St& st, int i) { st.bindDouble(i, l.latitude_); },
         [](R& l, const St& st, int c) { l.setLatitude(st.columnDouble(c)); }},
        {"l_longitude", [](R& l, St& st, int i) { st.bindDouble(i, l.longitude_); },
         [](R& l, const St& st, int c) { l.setLongitude(st.columnDouble(c)); }},
        {"l_accuracy", [](R& l, St& st, int i) { st.bindDouble(i, l.accuracy_); },
         [](R& l, const St& st, int c) { l.setAccuracy(st.columnDouble(c)); }},
        iconColumn("l_icon"),
        timestampColumn("l_timestamp"),
    });
    return table;
}

// ---- registry ----

std::shared_ptr<kivLocation> kivLocation::locationByString(const OptString& text, int32_t mode) {
    // Without this check *text below would read an empty optional; an absent text matches no
    // entry.
    if (!text) return nullptr;
    // Every mode other than name and short name compares the GUID, RegistryMatchUnitsName
    // included, since a location has no units.
    return registry::entryByText(locations(), *text, [mode](const kivLocation& l) {
        return mode == RegistryMatchName ? l.name() : mode == RegistryMatchShortName ? l.shortName() : l.kivGUID();
    });
}

// The look-up is handed over as a function, so a change to the matching in locationByString also
// changes which entry counts as equal.
std::shared_ptr<kivLocation> kivLocation::equalLocation(const std::shared_ptr<kivLocation>& other) {
    return registry::equalEntry(other, &locationByString);
}

// The caller's set is moved through, not copied. An empty result is not the same as an empty set:
// deleteLocationUsage stops there without opening a diagram.
std::optional<kivLocation::PathSet> kivLocation::objectPathListForLocation(uint64_t id, std::optional<PathSet> set) {
    return objectPaths(id, std::move(set));
}

// ---- the entry ----

std::string kivLocation::shortestName() const {
    // Absent and empty texts are treated alike, so a short name of "" with the name "Depot" gives
    // "Depot". If the key is missing too, the result is an empty string.
    if (shortName_ && !shortName_->empty()) return *shortName_;
    if (name_ && !name_->empty()) return *name_;
    return key_.value_or("");
}

// Usage is cleared first, while kivID_ still identifies the entry, so objects let go of the
// location before its row is deleted. For id 0 the usage step returns at once and only the row
// step does anything.
void kivLocation::deleteLocation() {
    deleteLocationUsage(kivID_);
    deleteOwnRow();
}

void kivLocation::updateFrom(const kivLocation& other) {
    // takeNewer decides whether the other entry wins; if it returns false, none of the fields
    // below change.
    if (!takeNewer(other)) return;
    locationType_ = other.locationType_;
    // An absent address keeps the present one, but an empty string counts as present and replaces
    // it.
    if (other.address_) address_ = other.address_;
    // Accuracy 0 means that the other entry carries no position. The three values move together,
    // so a latitude is never paired with another entry's longitude or accuracy: 52.5/13.4 with
    // accuracy 0 is ignored, with accuracy 10 all three are taken.
    if (other.accuracy_ != 0) {
        latitude_ = other.latitude_;
        longitude_ = other.longitude_;
        accuracy_ = other.accuracy_;
    }
}

// ---- archive ----

void kivLocation::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // Key and value kind must match the decode call in initWithCoder for each field. Ids are cast
    // to signed here and cast back there.
    coder.encodeInt64(locationkey::kivID, static_cast<int64_t>(kivID_));
    coder.encodeInt64(locationkey::parentID, static_cast<int64_t>(kivParentLocationID_));
    coder.encodeInt64(locationkey::locationType, locationType_);
    coder.encodeOptionalString(locationkey::name, name_);
    coder.encodeOptionalString(locationkey::shortName, shortName_);
    coder.encodeOptionalString(locationkey::key, key_);
    coder.encodeOptionalString(locationkey::address, address_);
    coder.encodeInt64(locationkey::roles, static_cast<int64_t>(locationRoles_));
    coder.encodeDouble(locationkey::latitude, latitude_);
    coder.encodeDouble(locationkey::longitude, longitude_);
    coder.encodeDouble(locationkey::accuracy, accuracy_);
    registry::encodeIcon(coder, locationkey::iconData, icon_);
    registry::encodeDate(coder, locationkey::timestamp, timestamp_);
}

// Fields are overwritten as they are decoded, before the outcome is known. After a false result
// the entry may be partly filled and should not be used.
bool kivLocation::initWithCoder(platform::KeyedUnarchiver& coder) {
    kivID_ = static_cast<uint64_t>(coder.decodeInt64(locationkey::kivID));
    kivParentLocationID_ = static_cast<uint64_t>(coder.decodeInt64(locationkey::parentID));
    locationType_ = static_cast<int32_t>(coder.decodeInt64(locationkey::locationType));
    name_ = coder.decodeOptionalString(locationkey::name);
    shortName_ = coder.decodeOptionalString(locationkey::shortName);
    key_ = coder.decodeOptionalString(locationkey::key);
    address_ = coder.decodeOptionalString(locationkey::address);
    locationRoles_ = static_cast<uint64_t>(coder.decodeInt64(locationkey::roles));
    latitude_ = coder.decodeDouble(locationkey::latitude);
    longitude_ = coder.decodeDouble(locationkey::longitude);
    accuracy_ = coder.decodeDouble(locationkey::accuracy);
    icon_ = registry::decodeIcon(coder, locationkey::iconData);
    timestamp_ = coder.decodeDate(locationkey::timestamp);
    // A decoded entry did not come from its table row, so it is marked as needing a save.
    isNeedSave_ = true;
    isNeedUpdate_ = false;
    // Failure is checked once, after all the reads, instead of after each field.
    return !coder.failed();
}
