// The table of type codes (core/ObjectTypes.h) and what kivObject answers from it, the grid
// arithmetic and the class-wide switches.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ObjectTypes.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/archives/UserDefaults.h"

namespace objecttypes {

namespace {

// Built on first use, so a class may register before anything else has touched the table. Rows
// with null functions have texts and rules but no class until add() fills them in.
std::vector<Entry>& table() {
    static std::vector<Entry> rows{
        {{ObjectTypeObject, "Object", LinkClassNone, true}, makeOf<kivObject>, isExactly<kivObject>},
        {{ObjectTypeDiagram, "Diagramm", LinkClassNone, false}, makeOf<kivDiagramm>, isExactly<kivDiagramm>},
        {{ObjectTypeLogicStep, "Logic step", LinkClassMaterial, false}, nullptr, nullptr},
        {{ObjectTypeSupportUnit, "Support unit", LinkClassMaterial, false}, nullptr, nullptr},
        {{ObjectTypeVarious, "Various types", LinkClassNone, true}, nullptr, nullptr},
    };
    return rows;
}

// Set by the first add() and never cleared; find() uses it to tell an unknown code from a program
// that has not registered its classes.
bool& classesAdded() {
    static bool added = false;
    return added;
}

}  // namespace

// The pointer leads into the table's vector, and a later add() may overwrite the row or move the
// storage, so don't keep it across registrations. Codes already in the table are answered even
// before any class is added.
const Entry* find(int32_t code) {
    for (const auto& e : table())
        if (e.row.code == code) return &e;
    // Without the classes above core, every object of theirs would read as nothing and be
    // lost at the next save: a program that forgot registerModelParts stops at once.
    if (!classesAdded()) {
        std::fprintf(stderr, "object type %d asked before registerModelParts() was called\n", static_cast<int>(code));
        std::abort();
    }
    return nullptr;
}

const std::vector<Entry>& all() { return table(); }

// Compares the rows with ObjectTypesWithClass in both directions and collects every mismatch
// instead of stopping at the first. It works on the rows it is given, so a list other than the
// live table can be checked too.
std::vector<std::string> classProblems(const std::vector<Entry>& rows) {
    auto rowOf = [&rows](int32_t code) -> const Entry* {
        for (const auto& e : rows)
            if (e.row.code == code) return &e;
        return nullptr;
    };
    std::vector<std::string> problems;
    for (const ObjectType code : ObjectTypesWithClass) {
        const Entry* e = rowOf(code);
        if (e == nullptr || e->make == nullptr)
            problems.push_back("object type " + std::to_string(code) +
                               " has no class: its class's registerType() is not called from registerModelParts()");
    }
    for (const auto& e : rows) {
        // A row without a maker is no error here: it only describes a code.
        if (e.make == nullptr || std::ranges::find(ObjectTypesWithClass, e.row.code) != std::end(ObjectTypesWithClass))
            continue;
        problems.push_back("object type " + std::to_string(e.row.code) +
                           " has a class but is not in ObjectTypesWithClass (core/Vocabulary.h)");
    }
    return problems;
}

void requireEveryClass(const std::vector<Entry>& rows) {
    const std::vector<std::string> problems = classProblems(rows);
    if (problems.empty()) return;
    // All problems are printed before the abort, so a single run shows the whole list.
    for (const auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    std::abort();
}

// All rows of one call share the same maker and class test, which is how one class serves several
// codes. A code already present has its whole row replaced in place, texts and link class
// included; a new code goes to the end.
void add(std::initializer_list<Row> rows, std::shared_ptr<kivObject> (*make)(platform::RecordArena*),
         bool (*isOf)(const kivObject&)) {
    auto& t = table();
    classesAdded() = true;
    for (const Row& row : rows) {
        const Entry entry{row, make, isOf};
        bool replaced = false;
        for (auto& e : t) {
            if (e.row.code != row.code) continue;
            e = entry;
            replaced = true;
        }
        if (!replaced) t.push_back(entry);
    }
}

}  // namespace objecttypes

namespace {

// These strings name values kept between runs; under a changed key the saved choice would no
// longer be found.
constexpr const char* kDefaultTimeUnitsPolicyKey = "zendrak.Plenvio:default_time_units_policy";
constexpr const char* kDefaultTimeUnitsKey = "zendrak.Plenvio:default_time_units";

// The initial values are also what a reset returns to.
struct ClassSwitches {
    bool shadow = true;
    bool listOrders = false;
    int32_t timingMode = 0;
    bool tacticalColoring = true;
    bool useTimingKeepers = true;
    bool autoplanner = true;
    bool autoOrder = true;
    bool autoThumbnails = true;
    int32_t timeUnitsPolicy = 0;  // 0: not read from the user defaults yet
    int32_t timeUnits = 4;
};

ClassSwitches& switches() {
    // Allocated once and never freed, so the pointer held by the reset stays valid. The reset
    // assigns into the same object, which also puts the policy back to 0 and makes the next
    // loadTimeUnits read the user defaults again.
    static ClassSwitches* s = [] {
        auto* made = new ClassSwitches;
        platform::registerReset("kivObject.switches", [made] { *made = ClassSwitches{}; });
        return made;
    }();
    return *s;
}

// Section headings: the section codes, and the diagram's own heading.
struct SectionEntry {
    int32_t code;
    const char* key;
};

constexpr SectionEntry kSectionTexts[] = {
    {ObjectSectionObject, "Object"},     {ObjectTypeDiagram, "Diagramm"},
    {ObjectSectionProcess, "Process"},   {ObjectSectionResource, "Resource"},
    {ObjectSectionLogic, "Logic step"},  {ObjectSectionTrigger, "Trigger"},
    {ObjectSectionSupport, "Support"},
};

// Nearest integer with halves away from zero, in double precision.
double roundHalfAway(double v) { return std::round(v); }

void loadTimeUnits() {
    auto& s = switches();
    if (s.timeUnitsPolicy != TimeUnitsPolicyUnset) return;
    auto& defaults = platform::UserDefaults::standard();
    auto policy = static_cast<int32_t>(defaults.integerForKey(kDefaultTimeUnitsPolicyKey));
    auto units = static_cast<int32_t>(defaults.integerForKey(kDefaultTimeUnitsKey));
    // An unset policy is turned into the fixed one, so the guard above sees the values as loaded
    // and does not read them again.
    s.timeUnitsPolicy = policy == TimeUnitsPolicyUnset ? TimeUnitsPolicyFixed : policy;
    s.timeUnits = units == TimeUnitNone ? TimeUnitDay : units;
}

}  // namespace

std::string kivObject::kivTypeDescription(int32_t code, bool detail) {
    const objecttypes::Entry* e = objecttypes::find(code);
    if (e == nullptr) return "";
    std::string k = e->row.descriptionKey;
    // The detail text has its own key: "Object" becomes "Object Detail".
    if (detail) k += " Detail";
    return platform::localized(k);
}

// Only exact codes match, so the type code of an ordinary object must first go through
// kivTypeSection; anything else gives an empty text.
std::string kivObject::kivTypeSectionDescription(int32_t code) {
    for (const auto& s : kSectionTexts)
        if (s.code == code) return platform::localized(s.key);
    return "";
}

// A section runs from its own code up to the next section's code, so the tests depend on the
// section codes rising in this order.
int32_t kivObject::kivTypeSection(int32_t code) {
    // Negative codes compare as large unsigned numbers and fall in the last section.
    auto u = static_cast<uint32_t>(code);
    if (u < ObjectSectionProcess) return ObjectSectionObject;
    if (u < ObjectSectionResource) return ObjectSectionProcess;
    if (u < ObjectSectionLogic) return ObjectSectionResource;
    if (u < ObjectSectionTrigger) return ObjectSectionLogic;
    if (u < ObjectSectionSupport) return ObjectSectionTrigger;
    return ObjectSectionSupport;
}

int32_t kivObject::kivTypeClass(int32_t code) {
    const objecttypes::Entry* e = objecttypes::find(code);
    // An unknown code counts as material, and in kivTypeCanDrillDown as able to drill down.
    return e ? e->row.linkClass : LinkClassMaterial;
}

bool kivObject::kivTypeCanChange(int32_t code) {
    int32_t section = kivTypeSection(code);
    return section == ObjectSectionProcess || section == ObjectSectionResource;
}

bool kivObject::kivTypeCanDrillDown(int32_t code) {
    const objecttypes::Entry* e = objecttypes::find(code);
    return e ? e->row.canDrillDown : true;
}

namespace {

// Two phases: the class of the code made (in `arena` when given), then its initialiser.
std::shared_ptr<kivObject> makeOfType(int32_t code, platform::RecordArena* arena, const OptString& name,
                                      const platform::Rect& rect) {
    const objecttypes::Entry* e = objecttypes::find(code);
    // A known code may still have no class, so callers must be ready for null.
    if (e == nullptr || e->make == nullptr) return nullptr;
    std::shared_ptr<kivObject> made = e->make(arena);
    made->initWithName(name, rect);
    // Classes that serve several codes start at their first one.
    if (kivObject::kivTypeCanChange(code)) made->setKivType(code);
    return made;
}

}  // namespace

std::shared_ptr<kivObject> kivObject::kivObjectByType(int32_t code, platform::RecordArena* arena) {
    return makeOfType(code, arena, std::nullopt, platform::Rect{});
}

std::shared_ptr<kivObject> makeRecordOfType(int32_t code, const OptString& name, const platform::Rect& rect) {
    return makeOfType(code, nullptr, name, rect);
}

// The given code wins if its class fits the record, which settles classes that serve several
// codes. Otherwise the code is returned only when exactly one row fits: a record whose class
// serves two codes, asked with an unrelated third, gives nothing.
std::optional<int32_t> kivObject::kivTypeForClass(int32_t code, const kivObject& record) {
    if (const objecttypes::Entry* e = objecttypes::find(code); e && e->isOf && e->isOf(record)) return code;
    std::optional<int32_t> only;
    for (const auto& e : objecttypes::all()) {
        if (!e.isOf || !e.isOf(record)) continue;
        if (only) return std::nullopt;
        only = e.row.code;
    }
    return only;
}

// Grid positions lie at 12, 22, 32 and so on. For 26, (26 - 12) / 10 = 1.4 rounds to 1 and gives
// 22; 27 gives 1.5, rounds to 2 and lands on 32.
float kivObject::toGird(float x) {
    return static_cast<float>(12.0 + 10.0 * roundHalfAway((static_cast<double>(x) - 12.0) / 10.0));
}

// Lengths snap to multiples of 10 without the offset of 12: 25 becomes 30, 4 becomes 0.
float kivObject::toGirdInterval(float x) {
    return static_cast<float>(10.0 * roundHalfAway(static_cast<double>(x) / 10.0));
}

// Since positions carry the offset and sizes do not, the far edges land on the grid too: x 26 and
// width 34 become 22 and 30, with the right edge at 52. A width or height under 5 collapses to 0.
platform::Rect kivObject::fitRectToGird(const platform::Rect& r) {
    return platform::Rect{toGird(static_cast<float>(r.x)), toGird(static_cast<float>(r.y)),
                          toGirdInterval(static_cast<float>(r.width)),
                          toGirdInterval(static_cast<float>(r.height))};
}

// These switches hold for all objects at once and live in memory only; unlike the time unit
// settings below, their setters write nothing to the user defaults.
bool kivObject::isShadow() { return switches().shadow; }
void kivObject::setShadow(bool v) { switches().shadow = v; }
bool kivObject::isListOrders() { return switches().listOrders; }
void kivObject::setListOrders(bool v) { switches().listOrders = v; }
int32_t kivObject::timingMode() { return switches().timingMode; }
void kivObject::setTimingMode(int32_t v) { switches().timingMode = v; }
bool kivObject::isTacticalColoring() { return switches().tacticalColoring; }
void kivObject::setTacticalColoring(bool v) { switches().tacticalColoring = v; }
bool kivObject::isUseTimingKeepers() { return switches().useTimingKeepers; }
void kivObject::setUseTimingKeepers(bool v) { switches().useTimingKeepers = v; }
bool kivObject::isAutoplanner() { return switches().autoplanner; }
void kivObject::setUseAutoplanner(bool v) { switches().autoplanner = v; }
bool kivObject::isAutoOrder() { return switches().autoOrder; }
void kivObject::setUseAutoOrder(bool v) { switches().autoOrder = v; }
bool kivObject::isAutoThumbnails() { return switches().autoThumbnails; }
void kivObject::setUseAutoThumbnails(bool v) { switches().autoThumbnails = v; }

int32_t kivObject::defaultTimeUnitsPolicy() {
    loadTimeUnits();
    return switches().timeUnitsPolicy;
}

void kivObject::setDefaultTimeUnitsPolicy(int32_t code) {
    // Code 0 is refused because a policy of 0 marks the settings as not loaded.
    if (code == 0) return;
    switches().timeUnitsPolicy = code;
    platform::UserDefaults::standard().setInteger(code, kDefaultTimeUnitsPolicyKey);
}

int32_t kivObject::defaultTimeUnits() {
    loadTimeUnits();
    return switches().timeUnits;
}

// Written to memory and to the user defaults together, so a later load finds the same unit; 0
// leaves the current one in place.
void kivObject::setDefaultTimeUnits(int32_t code) {
    if (code == 0) return;
    switches().timeUnits = code;
    platform::UserDefaults::standard().setInteger(code, kDefaultTimeUnitsKey);
}
