// The material registry: its list, rows, archive form, look-ups and merge.
//
// Rows are written through statements held for the process, under the database lock.
// Only "done" counts as a successful write: a failed write is reported, keeps the entry
// marked as needing a save and gives it no row id.
#include "core/kivMaterialResource.h"

#include <iterator>

#include "core/RegistryList.h"
#include "core/RegistrySupport.h"
#include "core/RowTable.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"

namespace {

// Only the array and its std::size reach the kind below, so the count follows the list by itself.
constexpr const char* kMaterialTypeNames[] = {"Means of payment", "Consumable item", "Energy resourse",
                                              "Natural resourse", "Detail",          "Product"};

namespace mrkey {
// These strings are the stored form of the archive and are used by both encodeWithCoder and
// initWithCoder, so renaming one cuts off the values already archived under it.
constexpr const char* kivID = "kivMaterialResource-kivID";
constexpr const char* resourceType = "kivMaterialResource-resourceType";
constexpr const char* name = "kivMaterialResource-name";
constexpr const char* shortName = "kivMaterialResource-shortName";
constexpr const char* key = "kivMaterialResource-key";
constexpr const char* units = "kivMaterialResource-units";
constexpr const char* unitsName = "kivMaterialResource-unitsName";
constexpr const char* iconData = "kivMaterialResource-iconData";
constexpr const char* baseMtID = "kivMaterialResource-kivBaseMtID";
constexpr const char* baseRate = "kivMaterialResource-baseRate";
constexpr const char* fractionDigits = "kivMaterialResource-fractionDigits";
constexpr const char* timestamp = "kivMaterialResource-timestamp";
}  // namespace mrkey

}  // namespace

// Locations query the same link table with link_type=4. The 3 here keeps material 7 and location 7
// apart, although both would match linked_id = 7.
template <>
const RegistryKind RegistryEntry<kivMaterialResource>::kKind = {
    "kivMaterialResource",
    "kivMaterialResource.registry",
    "ORDER BY mr_name",
    "SELECT diagramm_id,object_id FROM kiv_object o,kiv_object_link l WHERE linked_id=? AND ol_object_id=object_id "
    "AND link_type=3",
    "MR",
    kMaterialTypeNames,
    static_cast<int32_t>(std::size(kMaterialTypeNames)),
};
// Emits the registry template's members for this class here; kKind comes from the specialisation
// above.
template class RegistryEntry<kivMaterialResource>;

// Describes the row once for both directions: each column carries its bind and its read. The base
// material's id goes through int64_t and back, which keeps its bits.
const rowtable::Table<kivMaterialResource>& kivMaterialResource::rowTable() {
    using St = platform::Statement;
    using R = kivMaterialResource;
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid for callers that hold it.
    static const rowtable::Table<kivMaterialResource> table("kiv_material_resource", "resource_id", {
        {"resource_type", [](R& r, St& st, int i) { st.bindInt64(i, r.resourceType_); },
         [](R& r, const St& st, int c) { r.setResourceType(static_cast<int32_t>(st.columnInt64(c))); }},
        {"resource_flags", [](R& r, St& st, int i) { st.bindInt64(i, r.flags_); },
         [](R& r, const St& st, int c) { r.setFlags(st.columnInt64(c)); }},
        nameColumn("mr_name"),
        shortNameColumn("mr_short_name"),
        keyColumn("mr_key"),
        {"mr_units", [](R& r, St& st, int i) { st.bindTextOrNull(i, r.units_); },
         [](R& r, const St& st, int c) { r.setUnits(st.columnText(c)); }},
        {"mr_units_name", [](R& r, St& st, int i) { st.bindTextOrNull(i, r.unitsName_); },
         [](R& r, const St& st, int c) { r.setUnitsName(st.columnText(c)); }},
        iconColumn("mr_icon"),
        {"mr_base_resource_id", [](R& r, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(r.kivBaseMtID_)); },
         [](R& r, const St& st, int c) { r.setKivBaseMtID(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"mr_base_rate", [](R& r, St& st, int i) { st.bindDouble(i, r.baseRate_); },
         [](R& r, const St& st, int c) { r.setBaseRate(st.columnDouble(c)); }},
        {"mr_fraction_digits", [](R& r, St& st, int i) { st.bindInt64(i, r.fractionDigits_); },
         [](R& r, const St& st, int c) {
             // The digits are bound as an integer but read as a double, so a row holding 2.9 is
             // accepted and gives 2.
             r.setFractionDigits(static_cast<int64_t>(st.columnDouble(c)));  // truncated toward zero
         }},
        timestampColumn("mr_timestamp"),
    });
    return table;
}

// ---- registry ----

std::shared_ptr<kivMaterialResource> kivMaterialResource::mtResourceByString(const OptString& text, int32_t mode) {
    // Guards the dereference below; a missing text finds nothing, not even an entry whose own
    // field is missing.
    if (!text) return nullptr;
    // The declared return type lets every case convert to OptString, whatever the accessor itself
    // returns.
    return registry::entryByText(materialResources(), *text, [mode](const kivMaterialResource& r) -> OptString {
        switch (mode) {
            case RegistryMatchName:
                return r.name();
            case RegistryMatchShortName:
                return r.shortName();
            case RegistryMatchUnitsName:
                return r.unitsName();
            // A mode without a case of its own falls back to comparing the GUID.
            default:
                return r.kivGUID();
        }
    });
}

std::shared_ptr<kivMaterialResource> kivMaterialResource::equalResource(
    const std::shared_ptr<kivMaterialResource>& other) {
    // Equality rests on the same text look-up that callers use, so both follow one set of matching
    // rules.
    return registry::equalEntry(other, &mtResourceByString);
}

// Takes the set by value and moves it on; a caller that wants to extend its own set should move it
// in and keep the result.
std::optional<kivMaterialResource::PathSet> kivMaterialResource::objectPathListForResource(uint64_t id, std::optional<PathSet> set) {
    return objectPaths(id, std::move(set));
}

// ---- the entry ----

std::string kivMaterialResource::shortestName() const {
    // The order is short name, name, key, and an empty text is skipped like an absent one: short
    // name "" and name "Steel" give "Steel". Only the key is returned even when empty.
    if (shortName_ && !shortName_->empty()) return *shortName_;
    if (name_ && !name_->empty()) return *name_;
    return key_.value_or("");
}

// The usage step needs kivID_ and therefore runs before the entry's own row is deleted.
void kivMaterialResource::deleteResource() {
    deleteMtResourceUsage(kivID_);
    deleteOwnRow();
}

// Merges another entry into this one, but only if takeNewer accepts it; otherwise none of the
// fields below change.
void kivMaterialResource::updateFrom(const kivMaterialResource& other) {
    if (!takeNewer(other)) return;
    // Type and fraction digits have no absent state, so they are taken as they are, and a 0 in the
    // other entry overwrites the present value.
    resourceType_ = other.resourceType_;
    fractionDigits_ = other.fractionDigits_;
    // Units and their name are judged separately: if the other entry has units but no units name,
    // the units change and the present name stays.
    if (other.units_) units_ = other.units_;
    if (other.unitsName_) unitsName_ = other.unitsName_;
}

// ---- archive ----

void kivMaterialResource::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // The id is archived in signed form and cast back on reading, as in the row table.
    coder.encodeInt64(mrkey::kivID, static_cast<int64_t>(kivID_));
    coder.encodeInt64(mrkey::resourceType, resourceType_);
    coder.encodeOptionalString(mrkey::name, name_);
    coder.encodeOptionalString(mrkey::shortName, shortName_);
    coder.encodeOptionalString(mrkey::key, key_);
    coder.encodeOptionalString(mrkey::units, units_);
    coder.encodeOptionalString(mrkey::unitsName, unitsName_);
    registry::encodeIcon(coder, mrkey::iconData, icon_);
    coder.encodeInt64(mrkey::baseMtID, static_cast<int64_t>(kivBaseMtID_));
    // The archive holds the rate in single precision, while the table row binds a double. A rate
    // such as 0.1 therefore comes back from an archive slightly changed, and 16777217 comes back
    // as 16777216.
    coder.encodeFloat(mrkey::baseRate, static_cast<float>(baseRate_));
    coder.encodeInt64(mrkey::fractionDigits, fractionDigits_);
    registry::encodeDate(coder, mrkey::timestamp, timestamp_);
}

// Reads the fields straight into the entry, so a failure part way leaves a mixture behind; the
// caller has to check the result before using it.
bool kivMaterialResource::initWithCoder(platform::KeyedUnarchiver& coder) {
    kivID_ = static_cast<uint64_t>(coder.decodeInt64(mrkey::kivID));
    resourceType_ = static_cast<int32_t>(coder.decodeInt64(mrkey::resourceType));
    name_ = coder.decodeOptionalString(mrkey::name);
    shortName_ = coder.decodeOptionalString(mrkey::shortName);
    key_ = coder.decodeOptionalString(mrkey::key);
    units_ = coder.decodeOptionalString(mrkey::units);
    unitsName_ = coder.decodeOptionalString(mrkey::unitsName);
    icon_ = registry::decodeIcon(coder, mrkey::iconData);
    kivBaseMtID_ = static_cast<uint64_t>(coder.decodeInt64(mrkey::baseMtID));
    // Has to stay a float read, to match encodeFloat in encodeWithCoder.
    baseRate_ = coder.decodeFloat(mrkey::baseRate);
    fractionDigits_ = coder.decodeInt64(mrkey::fractionDigits);
    timestamp_ = coder.decodeDate(mrkey::timestamp);
    // The decoded values are not yet in this entry's table row, so the entry is marked for saving
    // whatever the archive contained.
    isNeedSave_ = true;
    isNeedUpdate_ = false;
    // One check covers all the reads above.
    return !coder.failed();
}
