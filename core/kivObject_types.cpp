// Type codes of diagram elements, the grid arithmetic and the class-wide switches.
#include <cmath>
#include <typeinfo>

#include "core/kivObject.h"
#include "core/kivDiagramm.h"
#include "execution/kivProxy.h"
#include "execution/kivTrigger.h"
#include "objects/kivComment.h"
#include "objects/kivDecisionStep.h"
#include "objects/kivFolder.h"
#include "objects/kivGroup.h"
#include "objects/kivProcess.h"
#include "objects/kivResource.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/runtime/RecordArena.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "scheduling/kivTimeBuffer.h"

namespace {

constexpr const char* kDefaultTimeUnitsPolicyKey = "zendrak.Plenvio:default_time_units_policy";
constexpr const char* kDefaultTimeUnitsKey = "zendrak.Plenvio:default_time_units";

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
    static ClassSwitches* s = [] {
        auto* made = new ClassSwitches;
        platform::registerReset("kivObject.switches", [made] { *made = ClassSwitches{}; });
        return made;
    }();
    return *s;
}

// The type registry: one row per known code. A code not in the table has no description,
// section by range, the material link class, may drill down, and makes no object.
struct TypeEntry {
    int32_t code;
    const char* descriptionKey;
    LinkClass linkClass;
    bool canDrillDown;
    // The class of the code; both empty for a palette heading or picker entry only.
    std::shared_ptr<kivObject> (*make)(platform::RecordArena*);
    bool (*isOf)(const kivObject&);  // whether a record is of exactly that class
};

template <class T>
std::shared_ptr<kivObject> makeOf(platform::RecordArena* arena) {
    return platform::makeSharedIn<T>(arena);
}

template <class T>
bool isExactly(const kivObject& record) {
    return typeid(record) == typeid(T);
}

constexpr TypeEntry kTypeRegistry[] = {
    {ObjectTypeObject, "Object", LinkClassNone, true, makeOf<kivObject>, isExactly<kivObject>},
    {ObjectTypeDiagram, "Diagramm", LinkClassNone, false, makeOf<kivDiagramm>, isExactly<kivDiagramm>},
    {ObjectTypeCommonProcess, "Common process", LinkClassMaterial, true, makeOf<kivProcess>, isExactly<kivProcess>},
    {ObjectTypeDataProcess, "Data process", LinkClassData, true, makeOf<kivProcess>, isExactly<kivProcess>},
    {ObjectTypeLogisticsProcess, "Logistics Process", LinkClassMaterial, true, makeOf<kivProcess>, isExactly<kivProcess>},
    {ObjectTypeCommonResource, "Common resource", LinkClassMaterial, true, makeOf<kivResource>, isExactly<kivResource>},
    {ObjectTypeDataResource, "Data resource", LinkClassData, true, makeOf<kivResource>, isExactly<kivResource>},
    {ObjectTypeDocument, "Document", LinkClassMaterial, true, makeOf<kivResource>, isExactly<kivResource>},
    {ObjectTypeDataDocument, "Data Document", LinkClassData, true, makeOf<kivResource>, isExactly<kivResource>},
    {ObjectTypeResourcePack, "Resource pack", LinkClassMaterial, true, makeOf<kivResource>, isExactly<kivResource>},
    {ObjectTypeLogicStep, "Logic step", LinkClassMaterial, false, nullptr, nullptr},
    {ObjectTypeDecisionPoint, "Decision point", LinkClassMaterial, false, makeOf<kivDecisionStep>, isExactly<kivDecisionStep>},
    {ObjectTypeTimeBuffer, "Time buffer", LinkClassMaterial, false, makeOf<kivTimeBuffer>, isExactly<kivTimeBuffer>},
    {ObjectTypeGroup, "Group", LinkClassMaterial, false, makeOf<kivGroup>, isExactly<kivGroup>},
    {ObjectTypeTrigger, "Trigger", LinkClassMaterial, false, makeOf<kivTrigger>, isExactly<kivTrigger>},
    {ObjectTypeProxy, "Proxy", LinkClassDescription, false, makeOf<kivProxy>, isExactly<kivProxy>},
    {ObjectTypeSupportUnit, "Support unit", LinkClassMaterial, false, nullptr, nullptr},
    {ObjectTypeFolder, "Folder", LinkClassDescription, true, makeOf<kivFolder>, isExactly<kivFolder>},
    {ObjectTypeComment, "Comment", LinkClassDescription, false, makeOf<kivComment>, isExactly<kivComment>},
    {ObjectTypeVarious, "Various types", LinkClassNone, true, nullptr, nullptr},
};

const TypeEntry* typeEntry(int32_t code) {
    for (const auto& e : kTypeRegistry)
        if (e.code == code) return &e;
    return nullptr;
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
    s.timeUnitsPolicy = policy == TimeUnitsPolicyUnset ? TimeUnitsPolicyFixed : policy;
    s.timeUnits = units == TimeUnitNone ? TimeUnitDay : units;
}

}  // namespace

std::string kivObject::kivTypeDescription(int32_t code, bool detail) {
    const TypeEntry* e = typeEntry(code);
    if (e == nullptr) return "";
    std::string k = e->descriptionKey;
    if (detail) k += " Detail";
    return platform::localized(k);
}

std::string kivObject::kivTypeSectionDescription(int32_t code) {
    for (const auto& s : kSectionTexts)
        if (s.code == code) return platform::localized(s.key);
    return "";
}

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
    const TypeEntry* e = typeEntry(code);
    return e ? e->linkClass : LinkClassMaterial;
}

bool kivObject::kivTypeCanChange(int32_t code) {
    int32_t section = kivTypeSection(code);
    return section == ObjectSectionProcess || section == ObjectSectionResource;
}

bool kivObject::kivTypeCanDrillDown(int32_t code) {
    const TypeEntry* e = typeEntry(code);
    return e ? e->canDrillDown : true;
}

std::shared_ptr<kivObject> kivObject::kivObjectByType(int32_t code, platform::RecordArena* arena) {
    const TypeEntry* e = typeEntry(code);
    if (e == nullptr || e->make == nullptr) return nullptr;
    std::shared_ptr<kivObject> made = e->make(arena);
    made->init();
    // Classes that serve several codes start at their first one.
    if (kivTypeCanChange(code)) made->setKivType(code);
    return made;
}

std::optional<int32_t> kivObject::kivTypeForClass(int32_t code, const kivObject& record) {
    if (const TypeEntry* e = typeEntry(code); e && e->isOf && e->isOf(record)) return code;
    std::optional<int32_t> only;
    for (const auto& e : kTypeRegistry) {
        if (!e.isOf || !e.isOf(record)) continue;
        if (only) return std::nullopt;
        only = e.code;
    }
    return only;
}

float kivObject::toGird(float x) {
    return static_cast<float>(12.0 + 10.0 * roundHalfAway((static_cast<double>(x) - 12.0) / 10.0));
}

float kivObject::toGirdInterval(float x) {
    return static_cast<float>(10.0 * roundHalfAway(static_cast<double>(x) / 10.0));
}

platform::Rect kivObject::fitRectToGird(const platform::Rect& r) {
    return platform::Rect{toGird(static_cast<float>(r.x)), toGird(static_cast<float>(r.y)),
                          toGirdInterval(static_cast<float>(r.width)),
                          toGirdInterval(static_cast<float>(r.height))};
}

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
    if (code == 0) return;
    switches().timeUnitsPolicy = code;
    platform::UserDefaults::standard().setInteger(code, kDefaultTimeUnitsPolicyKey);
}

int32_t kivObject::defaultTimeUnits() {
    loadTimeUnits();
    return switches().timeUnits;
}

void kivObject::setDefaultTimeUnits(int32_t code) {
    if (code == 0) return;
    switches().timeUnits = code;
    platform::UserDefaults::standard().setInteger(code, kDefaultTimeUnitsKey);
}
