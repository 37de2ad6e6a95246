// The JSON forms of the registries (work resources, materials, locations), of the object
// links that point at them (assignments, material usages, allocations) and of calendars with
// their week days and exceptions.
//
// A registry record read from the file takes the file's "id" as its key, so a second import
// finds it again; a calendar takes it as its GUID. Interval times are seconds of the day,
// kept within the day, and a day reads at most kMaxIntervals intervals.
#include <algorithm>
#include <cmath>

#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivWorkResource.h"
#include "exchange/LntJson.h"
#include "exchange/kivLntArchiver.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/text/Format.h"
#include "scheduling/calendars/kivCalendar.h"

namespace lntjson {

namespace registrykey {
constexpr const char* id = "id";
constexpr const char* name = "name";
constexpr const char* shortName = "short_name";
constexpr const char* key = "key";
constexpr const char* mail = "mail";
// Shared by several forms: a text code such as "HUMAN" or "geo" in the registry records, a number
// in week days and calendar exceptions.
constexpr const char* type = "type";
constexpr const char* color = "color";
constexpr const char* calendarId = "calendar_id";
constexpr const char* calendarExceptions = "calendar_exceptions";
constexpr const char* imageId = "image_id";
constexpr const char* timestamp = "timestamp";
constexpr const char* parentType = "parent_type";
constexpr const char* summationEfficiency = "summation_efficiency";
constexpr const char* summationType = "summation_type";
constexpr const char* symbol = "symbol";
constexpr const char* unitsName = "units_name";
constexpr const char* decimalPlaces = "decimal_places";
constexpr const char* usageType = "usage_type";
constexpr const char* rateType = "rate_type";
constexpr const char* expected = "expected";
constexpr const char* optimistic = "optimistic";
constexpr const char* mostLikely = "most_likely";
constexpr const char* pessimistic = "pessimistic";
constexpr const char* real = "real";
constexpr const char* plan = "plan";
constexpr const char* buffer = "buffer";
constexpr const char* address = "address";
constexpr const char* url = "url";
constexpr const char* description = "description";
constexpr const char* roles = "roles";
// Holds the intervals inside a day or a one-day exception, but the list of days inside a calendar,
// so its meaning depends on the object it sits in.
constexpr const char* schedule = "schedule";
constexpr const char* specialDays = "special_days";
constexpr const char* from = "from";
constexpr const char* to = "to";
constexpr const char* efficiency = "efficiency";
constexpr const char* dateFrom = "date_from";
constexpr const char* dateTo = "date_to";
}  // namespace registrykey

namespace rk = registrykey;

namespace registryjson {

constexpr const char* kHuman = "HUMAN";
constexpr const char* kEquipment = "EQUIPMENT";
constexpr const char* kOrganization = "ORGANIZATION";
constexpr const char* kOwn = "own";
constexpr const char* kParent = "parent";
constexpr const char* kGroup = "group";
// Writer and reader share this spelling. Changing the text would make usages in files already
// written with it read as if their parent type were unknown.
constexpr const char* kAssigment = "assigment";
constexpr const char* kItems = "items";
constexpr const char* kProduction = "production";
constexpr const char* kConsuming = "consuming";
constexpr const char* kGeo = "geo";
constexpr const char* kInfo = "info";
constexpr const char* kLogic = "logic";
// Width 2 pads with spaces, so day 1 of month 5 is written as " 1. 5". The reader copes because
// leadingInteger skips white space.
constexpr const char* kAnnualFormat = "%2li.%2li";
constexpr const char* kTimeFormat = "%li:%02li";
// Codes of the file by model value; index = model value.
constexpr const char* kSummationTypes[] = {"summ", "exclusive_summ", "multiplication", "exclusive_strict_summ"};
// The writer picks the code by model value and indexOf turns the position back into that value, so
// reordering the list would change the meaning of existing files.
constexpr const char* kMaterialTypes[] = {"means_of_payment", "expendable", "energy", "natural", "component", "product"};
// Roles in file order: code i + 1 is bit kRoleBits[i].
constexpr uint64_t kRoleBits[] = {kivLocation::kWarehouse, kivLocation::kWorkplace, kivLocation::kHome,
                                  kivLocation::kLandmark, kivLocation::kSource, kivLocation::kDestination};
// The bound is inclusive: an interval that ends at "24:00" reads as 86400 and is kept.
constexpr int64_t kDayLength = 86400;
constexpr size_t kMaxIntervals = 1440;
// Week days in file order: Monday ... Saturday, then Sunday (model index 0).
constexpr int kFileDayToModel[] = {1, 2, 3, 4, 5, 6, 0};
// Numeric codes of the exceptions. A plain day writes 0 under the same key, so 0 must not become
// an exception code.
constexpr int64_t kFileAnnual = 1;
constexpr int64_t kFilePeriod = 2;
constexpr int64_t kFileOneDay = 3;

// The decimal integer at the start of the text (white space skipped), bounded.
int64_t leadingInteger(const std::string& s) {
    // Parsing never fails: " 7.5" gives 7, "-3" gives -3, and an empty text or "abc" gives 0.
    // Callers therefore cannot tell a missing number from a real zero.
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int64_t v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        // Digits are added only while v is below 1000000000, so the result cannot exceed
        // 9999999999; further digits are passed over. This leaves secondsFromTimeOfDayText room to
        // multiply by 3600 within int64_t.
        if (v < 1000000000) v = v * 10 + (s[i] - '0');
        ++i;
    }
    return negative ? -v : v;
}

// An unset value leaves the key out instead of writing a null, which readText later takes as "keep
// what is there".
void putText(Json& j, const char* key, const OptString& v) {
    if (v) j[key] = *v;
}

// When text() finds nothing, `out` is left alone. Callers load the field's current value first and
// hand the result back to the setter, so an absent key does not clear the field.
void readText(const Json& j, const char* key, OptString& out) {
    if (const std::string* s = text(j, key)) out = *s;
}

// The code's index in the list, or `fallback`.
template <size_t N>
int32_t indexOf(const char* const (&list)[N], const std::string* s, int32_t fallback) {
    // A missing code and an unknown one both end in the fallback. The comparison is exact, so
    // "Energy" does not match "energy".
    if (s == nullptr) return fallback;
    for (size_t i = 0; i < N; ++i) {
        if (*s == list[i]) return static_cast<int32_t>(i);
    }
    return fallback;
}

// The image itself goes to the archiver; the JSON keeps only the entry name it returns. An empty
// name means there is nothing to refer to, so the key is left out.
template <class Record>
void putIcon(Json& j, Record& r, kivLntArchiver& archiver) {
    if (!r.icon()) return;
    const std::string entry = archiver.addImage(r.icon());
    if (!entry.empty()) j[rk::imageId] = entry;
}

template <class Record>
void readIcon(const Json& j, Record& r, kivLntArchiver& archiver) {
    if (const std::string* s = text(j, rk::imageId)) r.setIcon(archiver.getImage(*s));
}

// The fields every registry record shares: "id" (as the key), names, icon and timestamp.
template <class Record>
void putCommon(Json& j, Record& r, kivLntArchiver& archiver) {
    if (auto g = r.kivGUID()) j[rk::id] = *g;
    putText(j, rk::name, r.name());
    putText(j, rk::shortName, r.shortName());
    putText(j, rk::key, r.key());
    putIcon(j, r, archiver);
    if (r.timestamp()) j[rk::timestamp] = dateText(r.timestamp());
}

// Name and short name start from the record's current value, so a file without them changes
// nothing. The "key" text that putCommon writes is not read back, as the record's key is taken
// from "id". The timestamp is set last, after the other fields.
template <class Record>
void readCommon(const Json& j, Record& r, kivLntArchiver& archiver) {
    if (const std::string* s = text(j, rk::id)) r.setKey(*s);
    OptString v = r.name();
    readText(j, rk::name, v);
    r.setName(v);
    v = r.shortName();
    readText(j, rk::shortName, v);
    r.setShortName(v);
    readIcon(j, r, archiver);
    if (auto d = date(j, rk::timestamp)) r.setTimestamp(d);
}

}  // namespace registryjson

namespace rj = registryjson;

// ---- roles ----

std::optional<Json> jsonRolesList(uint64_t mask) {
    // No roles gives no value rather than an empty array, so callers leave the key out.
    if (mask == 0) return std::nullopt;
    Json a = Json::array();
    for (size_t i = 0; i < std::size(rj::kRoleBits); ++i) {
        // Codes count from 1: a mask of kWarehouse and kHome, at positions 0 and 2, becomes [1,
        // 3].
        if (mask & rj::kRoleBits[i]) a.push_back(static_cast<int64_t>(i + 1));
    }
    return a;
}

// Inverse of jsonRolesList. Anything but an array gives 0, elements that are not numbers are
// passed over, and repeated codes do no harm because the bits are combined with OR.
uint64_t jsonRolesFromList(const Json* v) {
    if (v == nullptr || !v->is_array()) return 0;
    uint64_t mask = 0;
    for (const Json& e : *v) {
        auto n = number(&e);
        if (!n) continue;
        const int64_t code = toInt64(*n);
        // The limits must follow the length of kRoleBits, since the code becomes an index: 6 reads
        // kRoleBits[5], while 0 and 7 are dropped. [1, 3, 9] gives kWarehouse and kHome.
        if (code >= 1 && code <= 6) mask |= rj::kRoleBits[code - 1];
    }
    return mask;
}

// ---- work resources and assignments ----

Json jsonCollection(kivWorkResource& r, kivLntArchiver& archiver) {
    Json j = Json::object();
    rj::putCommon(j, r, archiver);
    rj::putText(j, rk::mail, r.eMail());
    j[rk::type] = r.resourceType() == WorkResourceCompany     ? rj::kOrganization
                  : r.resourceType() == WorkResourceEquipment ? rj::kEquipment
                                                              : rj::kHuman;
    // With alpha 0 the key is left out, and the reader then leaves the color of the new resource
    // as create() made it.
    if (r.colorAlpha() != 0) j[rk::color] = colorArray(r.colorRed(), r.colorGreen(), r.colorBlue(), r.colorAlpha());
    if (r.calendarID() != 0) {
        if (auto c = r.calendar()) {
            if (auto g = c->kivGUID()) j[rk::calendarId] = *g;
        }
    }
    if (r.exceptions()) {
        Json a = Json::array();
        for (const auto& e : *r.exceptions()) {
            // An exception of a type the file has no code for gives no form and is skipped, so the
            // written list can be shorter than the model's.
            if (auto form = jsonCollection(*e)) a.push_back(std::move(*form));
        }
        j[rk::calendarExceptions] = std::move(a);
    }
    return j;
}

std::shared_ptr<kivWorkResource> workResourceWithJsonCollection(const Json& j, kivLntArchiver& archiver) {
    auto r = kivWorkResource::create();
    rj::readCommon(j, *r, archiver);
    if (const std::string* s = text(j, rk::type)) {
        // An unknown text becomes a human resource; with no "type" at all the resource keeps the
        // type it was created with.
        r->setResourceType(*s == rj::kEquipment      ? WorkResourceEquipment
                           : *s == rj::kOrganization ? WorkResourceCompany
                                                     : WorkResourceHuman);
    }
    if (const Json* c = member(j, rk::color)) {
        // The resource's own components serve as start values, so one that readColor does not fill
        // in goes back unchanged.
        double red = r->colorRed(), green = r->colorGreen(), blue = r->colorBlue(), alpha = r->colorAlpha();
        readColor(*c, red, green, blue, alpha);
        r->setColorRed(red);
        r->setColorGreen(green);
        r->setColorBlue(blue);
        r->setColorAlpha(alpha);
    }
    if (const std::string* g = text(j, rk::calendarId)) r->setCalendar(archiver.calendarByGUID(*g));
    if (const Json* list = array(j, rk::calendarExceptions)) {
        for (const Json& e : *list) {
            if (e.is_object()) r->addException(calendarExceptionWithJsonCollection(e));
        }
    }
    // The stamp read from the file is kept aside while the record is marked for saving and then
    // put back, so the record ends with the file's timestamp whatever the marking does to it.
    // Materials and locations follow the same order.
    const OptDate stamp = r->timestamp();
    r->setIsNeedSave(true);
    r->setTimestamp(stamp);
    return r;
}

// An assignment is only a link, so without a resource that has a GUID there is nothing to point at
// and no form is returned. The caller has to handle the empty result.
std::optional<Json> jsonCollection(kivAssignment& a) {
    auto resource = a.resource();
    OptString guid = resource ? resource->kivGUID() : std::nullopt;
    if (!guid) return std::nullopt;
    Json j = Json::object();
    j[rk::id] = *guid;
    j[rk::parentType] = a.subtype() == kivAssignment::kFromGroup    ? rj::kGroup
                        : a.subtype() == kivAssignment::kFromParent ? rj::kParent
                                                                    : rj::kOwn;
    // The model counts in percent and the file in fractions: 50 units are written as 0.5, and the
    // reader multiplies by 100 again.
    j[rk::summationEfficiency] = num(a.units() / 100);
    const int32_t mode = a.addMode();
    // The range check guards the array index: a mode outside the known values is written as the
    // plain sum instead of reading past the list.
    j[rk::summationType] = rj::kSummationTypes[mode >= CalendarAddSum && mode <= CalendarAddStrict ? mode : CalendarAddSum];
    return j;
}

std::shared_ptr<kivAssignment> assignmentWithJsonCollection(const Json& j, kivLntArchiver& archiver) {
    auto a = kivAssignment::create();
    if (const std::string* g = text(j, rk::id)) a->setResource(archiver.workResourceByGUID(*g));
    // Only "parent" and "group" change the subtype. "own", an unknown text or a missing key leaves
    // the one set by create().
    if (const std::string* s = text(j, rk::parentType)) {
        if (*s == rj::kParent) a->setSubtype(kivAssignment::kFromParent);
        if (*s == rj::kGroup) a->setSubtype(kivAssignment::kFromGroup);
    }
    if (auto n = number(j, rk::summationEfficiency)) a->setUnits(static_cast<double>(toFloat(*n)) * 100);
    if (const std::string* s = text(j, rk::summationType)) a->setAddMode(rj::indexOf(rj::kSummationTypes, s, 0));
    return a;
}

// ---- materials and usages ----

Json jsonCollection(kivMaterialResource& r, kivLntArchiver& archiver) {
    Json j = Json::object();
    rj::putCommon(j, r, archiver);
    rj::putText(j, rk::symbol, r.units());
    rj::putText(j, rk::unitsName, r.unitsName());
    j[rk::decimalPlaces] = r.fractionDigits();
    const int32_t type = r.resourceType();
    // A type outside the enum's range is written as the first code, which keeps the index inside
    // kMaterialTypes.
    j[rk::type] = rj::kMaterialTypes[type >= MaterialMeansOfPayment && type <= MaterialProduct ? type : MaterialMeansOfPayment];
    return j;
}

std::shared_ptr<kivMaterialResource> materialResourceWithJsonCollection(const Json& j, kivLntArchiver& archiver) {
    auto r = kivMaterialResource::create();
    rj::readCommon(j, *r, archiver);
    OptString v = r->units();
    rj::readText(j, rk::symbol, v);
    r->setUnits(v);
    v = r->unitsName();
    rj::readText(j, rk::unitsName, v);
    r->setUnitsName(v);
    // Digits a formatter can show.
    if (auto n = number(j, rk::decimalPlaces)) r->setFractionDigits(std::clamp<int64_t>(toInt64(*n), 0, 15));
    if (const std::string* s = text(j, rk::type)) r->setResourceType(rj::indexOf(rj::kMaterialTypes, s, 0));
    const OptDate stamp = r->timestamp();
    r->setIsNeedSave(true);
    r->setTimestamp(stamp);
    return r;
}

// Follows the rule of assignments: no resource or no GUID, no form.
std::optional<Json> jsonCollection(kivMaterialUsage& u) {
    auto resource = u.resource();
    OptString guid = resource ? resource->kivGUID() : std::nullopt;
    if (!guid) return std::nullopt;
    Json j = Json::object();
    j[rk::id] = *guid;
    j[rk::parentType] = u.subtype() == kivMaterialUsage::kFromAssignment ? rj::kAssigment
                        : u.subtype() == kivMaterialUsage::kComposed     ? rj::kItems
                                                                         : rj::kOwn;
    j[rk::usageType] = u.isProducing() ? rj::kProduction : rj::kConsuming;
    // The key is left out when the usage has no rate period, and the reader then leaves the period
    // units untouched.
    if (u.periodUnits() != TimeUnitNone) j[rk::rateType] = kivLntArchiver::periodCode(u.periodUnits());
    j[rk::expected] = num(u.amount());
    const std::pair<const char*, double> values[] = {{rk::optimistic, u.optimistic()},
                                                     {rk::mostLikely, u.mostLikely()},
                                                     {rk::pessimistic, u.pessimistic()},
                                                     {rk::real, u.amountReal()},
                                                     {rk::plan, u.amountPlan()},
                                                     {rk::buffer, u.buffer()}};
    for (const auto& [key, value] : values) {
        // A zero is not written, so in the file a missing key stands for zero. "expected" is the
        // exception and is written even when it is 0.
        if (value != 0) j[key] = num(value);
    }
    return j;
}

std::shared_ptr<kivMaterialUsage> materialUsageWithJsonCollection(const Json& j, kivLntArchiver& archiver) {
    auto u = kivMaterialUsage::create();
    if (const std::string* g = text(j, rk::id)) u->setResource(archiver.materialResourceByGUID(*g));
    // The subtype has to be set before the amounts, because isComposed() is asked below to decide
    // whether the three points are read.
    if (const std::string* s = text(j, rk::parentType)) {
        if (*s == rj::kAssigment) u->setSubtype(kivMaterialUsage::kFromAssignment);
        if (*s == rj::kItems) u->setSubtype(kivMaterialUsage::kComposed);
    }
    if (const std::string* s = text(j, rk::usageType); s != nullptr && *s == rj::kProduction) u->setIsProducing(true);
    if (auto n = number(j, rk::rateType)) u->setPeriodUnits(kivLntArchiver::codePeriod(toInt64(*n)));
    // The three points as written, then the expected amount: no point recomputes it.
    if (!u->isComposed()) {
        // The order here is optimistic, pessimistic, most likely, unlike the order in which they
        // are written; each key must stay paired with its own setter.
        if (auto n = number(j, rk::optimistic)) u->setFloatParm3(*n);
        if (auto n = number(j, rk::pessimistic)) u->setFloatParm4(*n);
        if (auto n = number(j, rk::mostLikely)) u->setFloatParm5(*n);
    }
    if (auto n = number(j, rk::expected)) u->setAmount(*n);
    if (auto n = number(j, rk::real)) u->setAmountReal(*n);
    if (auto n = number(j, rk::plan)) u->setAmountPlan(*n);
    if (auto n = number(j, rk::buffer)) u->setBuffer(*n);
    return u;
}

// ---- locations and allocations ----

Json jsonCollection(kivLocation& l, kivLntArchiver& archiver) {
    Json j = Json::object();
    rj::putCommon(j, l, archiver);
    const int32_t type = l.locationType();
    j[rk::type] = type == LocationLogical ? rj::kLogic : type == LocationInformation ? rj::kInfo : rj::kGeo;
    // The address field goes under a key that depends on the type: "description" for logical,
    // "url" for information, "address" for the rest. The reader makes the same choice, so both
    // must change together.
    const char* addressKey = type == LocationLogical ? rk::description : type == LocationInformation ? rk::url : rk::address;
    rj::putText(j, addressKey, l.address());
    if (auto roles = jsonRolesList(l.locationRoles())) j[rk::roles] = std::move(*roles);
    return j;
}

std::shared_ptr<kivLocation> locationWithJsonCollection(const Json& j, kivLntArchiver& archiver) {
    auto l = kivLocation::create();
    rj::readCommon(j, *l, archiver);
    if (const std::string* s = text(j, rk::type)) {
        l->setLocationType(*s == rj::kInfo ? LocationInformation : *s == rj::kLogic ? LocationLogical : LocationGeographical);
    }
    // The type must already be set here, since it decides under which key the address is looked
    // up. A "url" in a geographical location is not read.
    const int32_t type = l->locationType();
    OptString address = l->address();
    rj::readText(j, type == LocationLogical ? rk::description : type == LocationInformation ? rk::url : rk::address, address);
    l->setAddress(address);
    // Roles are replaced in any case: without a "roles" list the mask becomes 0. An allocation
    // differs and keeps its mask when the list is absent.
    l->setLocationRoles(jsonRolesFromList(member(j, rk::roles)));
    const OptDate stamp = l->timestamp();
    l->setIsNeedSave(true);
    l->setTimestamp(stamp);
    return l;
}

// Unlike an assignment, an allocation is written even when its location or the GUID is missing;
// the form then carries no "id".
Json jsonCollection(kivAllocation& a) {
    Json j = Json::object();
    auto location = a.location();
    if (location) {
        if (auto g = location->kivGUID()) j[rk::id] = *g;
    }
    // The allocation's subtype is not written: this is a fixed "own", although the reader also
    // accepts "parent" and "group" and maps both to subtype 2.
    j[rk::parentType] = rj::kOwn;
    if (auto roles = jsonRolesList(a.locationRoles())) j[rk::roles] = std::move(*roles);
    return j;
}

std::shared_ptr<kivAllocation> allocationWithJsonCollection(const Json& j, kivLntArchiver& archiver) {
    auto a = kivAllocation::create();
    if (const std::string* g = text(j, rk::id)) a->setLocation(archiver.locationByGUID(*g));
    if (const std::string* s = text(j, rk::parentType); s != nullptr && (*s == rj::kParent || *s == rj::kGroup)) {
        a->setSubtype(2);
    }
    if (const Json* roles = array(j, rk::roles)) a->setLocationRoles(jsonRolesFromList(roles));
    return a;
}

// ---- calendars ----

std::string timeOfDayText(int64_t seconds) {
    // Whole hours first, then the rest in minutes: 30600 gives 8 hours and 1800 seconds, written
    // as "8:30". Hours are not wrapped, so 86400 becomes "24:00".
    const int64_t hours = seconds / 3600;
    const int64_t minutes = static_cast<int64_t>(std::llround(static_cast<double>(seconds - hours * 3600) / 60.0));
    return platform::format(rj::kTimeFormat, hours, minutes);
}

// "8:30" gives 8 * 3600 + 30 * 60 = 30600, and a text without a colon counts as hours, so "9"
// gives 32400. Anything after the minutes is ignored. The result is not limited to one day; the
// caller clamps it.
int64_t secondsFromTimeOfDayText(const std::string& s) {
    if (s.empty()) return 0;
    const size_t colon = s.find(':');
    if (colon == std::string::npos) return rj::leadingInteger(s) * 3600;
    return rj::leadingInteger(s.substr(0, colon)) * 3600 + rj::leadingInteger(s.substr(colon + 1)) * 60;
}

Json jsonCollection(const kivCalendarDay& d) {
    Json j = Json::object();
    // A day that is not working or has no intervals is written without "schedule", which the
    // reader turns into a newly made day.
    if (d.isWorking() && d.timesCount() > 0) {
        Json a = Json::array();
        for (const auto& t : d.times()) {
            Json i = Json::object();
            i[rk::from] = timeOfDayText(t.from);
            i[rk::to] = timeOfDayText(t.to);
            i[rk::efficiency] = num(static_cast<double>(t.performance) / 100);
            a.push_back(std::move(i));
        }
        j[rk::schedule] = std::move(a);
    }
    // Written for each day, working or not. A one-day exception built on this form has to
    // overwrite it with its own code.
    j[rk::type] = 0;
    return j;
}

std::shared_ptr<kivCalendarDay> calendarDayWithJsonCollection(const Json& j) {
    auto d = std::make_shared<kivCalendarDay>();
    const Json* list = array(j, rk::schedule);
    if (list == nullptr || list->empty()) return d;
    // The capacity is capped like the loop below, so a very long list in the file cannot ask for
    // more than kMaxIntervals places.
    d->setCapacity(static_cast<int64_t>(std::min(list->size(), rj::kMaxIntervals)));
    size_t taken = 0;
    for (const Json& e : *list) {
        if (taken >= rj::kMaxIntervals) break;
        const std::string* from = text(e, rk::from);
        const std::string* to = text(e, rk::to);
        // An entry lacking either end is skipped and not counted, so it does not use up one of the
        // permitted intervals.
        if (from == nullptr || to == nullptr) continue;
        kivWorkingInterval t;
        // Times outside the day are pulled to its edge: "25:00" is 90000 seconds and becomes
        // 86400, "-1:00" becomes 0.
        t.from = std::clamp<int64_t>(secondsFromTimeOfDayText(*from), 0, rj::kDayLength);
        t.to = std::clamp<int64_t>(secondsFromTimeOfDayText(*to), 0, rj::kDayLength);
        auto eff = number(e, rk::efficiency);
        // The fraction becomes a percentage: 0.5 gives 50. A negative value is raised to 0, and a
        // missing one counts as full efficiency.
        t.performance = eff ? toFloat(std::max(0.0, *eff * 100)) : 100.0f;
        d->insertTime(t);
        ++taken;
    }
    return d;
}

std::optional<Json> jsonCollection(const kivCalendarException& e) {
    Json j;
    switch (e.type()) {
        case kivCalendarException::kAnnual:
            j = Json::object();
            j[rk::type] = rj::kFileAnnual;
            j[rk::dateFrom] = platform::format(rj::kAnnualFormat, e.day(), e.month());
            return j;
        case kivCalendarException::kPeriod:
            j = Json::object();
            j[rk::type] = rj::kFilePeriod;
            if (e.from()) j[rk::dateFrom] = dateText(e.from());
            if (e.to()) j[rk::dateTo] = dateText(e.to());
            return j;
        case kivCalendarException::kOneDay:
            // The day's own form supplies "schedule" directly in the exception's object, which is
            // why the reader can pass that same object to calendarDayWithJsonCollection.
            j = e.dayTimes() ? jsonCollection(*e.dayTimes()) : Json::object();
            if (!e.dayTimes() || !e.dayTimes()->isWorking() || e.dayTimes()->timesCount() == 0) j = Json::object();
            // Must come after the day's form, whose "type" of 0 it replaces.
            j[rk::type] = rj::kFileOneDay;
            if (e.from()) j[rk::dateFrom] = dateText(e.from());
            return j;
        default: return std::nullopt;
    }
}

// A missing or unknown type still yields an exception, with the type it was constructed with; it
// is not dropped from the list.
std::shared_ptr<kivCalendarException> calendarExceptionWithJsonCollection(const Json& j) {
    auto e = std::make_shared<kivCalendarException>();
    const int64_t type = toInt64(number(j, rk::type).value_or(0));
    if (type == rj::kFileAnnual) {
        e->setType(kivCalendarException::kAnnual);
        if (const std::string* s = text(j, rk::dateFrom)) {
            const size_t dot = s->find('.');
            // " 1. 5" splits at the dot into day 1 and month 5. Without a dot the whole text is
            // the day, and the month stays as constructed.
            e->setDay(rj::leadingInteger(s->substr(0, dot)));
            if (dot != std::string::npos) e->setMonth(rj::leadingInteger(s->substr(dot + 1)));
        }
    } else if (type == rj::kFilePeriod) {
        e->setType(kivCalendarException::kPeriod);
        e->setFrom(date(j, rk::dateFrom));
        e->setTo(date(j, rk::dateTo));
    } else if (type == rj::kFileOneDay) {
        e->setType(kivCalendarException::kOneDay);
        e->setFrom(date(j, rk::dateFrom));
        auto day = calendarDayWithJsonCollection(j);
        // Intervals are attached only if the day that was read counts as working; otherwise the
        // exception has just its date.
        if (day->isWorking()) e->setDayTimes(day);
    }
    // Set for each type, and last, so it also holds for a one-day exception that carries intervals
    // of its own.
    e->setIsWorking(false);
    return e;
}

Json jsonCollection(const kivCalendar& c) {
    Json j = Json::object();
    if (auto g = c.kivGUID()) j[rk::id] = *g;
    rj::putText(j, rk::name, c.name());
    Json week = Json::array();
    // The file's week starts on Monday, so model day 1 is written first and model day 0 last. A
    // day the model lacks is written as an empty one, which keeps the list at seven entries and
    // the positions meaningful.
    for (int model : rj::kFileDayToModel) {
        const auto& days = c.weekDays();
        week.push_back(static_cast<size_t>(model) < days.size() && days[model] ? jsonCollection(*days[model])
                                                                               : jsonCollection(kivCalendarDay{}));
    }
    j[rk::schedule] = std::move(week);
    Json special = Json::array();
    for (const auto& e : c.exceptions()) {
        if (auto form = jsonCollection(*e)) special.push_back(std::move(*form));
    }
    j[rk::specialDays] = std::move(special);
    return j;
}

std::shared_ptr<kivCalendar> calendarWithJsonCollection(const Json& j) {
    auto c = kivCalendar::create();
    if (const std::string* s = text(j, rk::id)) c->setKivGUID(*s);
    if (const std::string* s = text(j, rk::name)) c->setName(*s);
    if (const Json* week = array(j, rk::schedule)) {
        // Work starts from the new calendar's own days, so a short list or an entry that is not an
        // object leaves those days as they were. The list needs a place for each model index from
        // 0 to 6, as days are stored by index.
        auto days = c->weekDays();
        for (size_t i = 0; i < week->size() && i < 7; ++i) {
            if ((*week)[i].is_object()) days[static_cast<size_t>(rj::kFileDayToModel[i])] =
                calendarDayWithJsonCollection((*week)[i]);
        }
        c->setWeekDays(std::move(days));
    }
    if (const Json* list = array(j, rk::specialDays)) {
        for (const Json& e : *list) {
            if (e.is_object()) c->exceptions().push_back(calendarExceptionWithJsonCollection(e));
        }
    }
    // Comes after both the week days and the exceptions are in place, so that the summary is
    // worked out from the calendar as read.
    c->calculateSummaryTimes();
    return c;
}

}  // namespace lntjson
