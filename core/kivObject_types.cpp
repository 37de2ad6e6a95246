// Type codes of diagram elements, the grid arithmetic and the class-wide switches.
#include <cmath>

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

const char* descriptionKey(int32_t code) {
    switch (code) {
        case 0: return "Object";
        case 1: return "Diagramm";
        case 100: return "Common process";
        case 101: return "Data process";
        case 102: return "Logistics Process";
        case 200: return "Common resource";
        case 201: return "Data resource";
        case 202: return "Document";
        case 203: return "Data Document";
        case 204: return "Resource pack";
        case 300: return "Logic step";
        case 301: return "Decision point";
        case 302: return "Time buffer";
        case 303: return "Group";
        case 400: return "Trigger";
        case 401: return "Proxy";
        case 500: return "Support unit";
        case 501: return "Folder";
        case 502: return "Comment";
        case 10000: return "Various types";
        default: return nullptr;
    }
}

// Nearest integer with halves away from zero, in double precision.
double roundHalfAway(double v) { return std::round(v); }

void loadTimeUnits() {
    auto& s = switches();
    if (s.timeUnitsPolicy != 0) return;
    auto& defaults = platform::UserDefaults::standard();
    auto policy = static_cast<int32_t>(defaults.integerForKey(kDefaultTimeUnitsPolicyKey));
    auto units = static_cast<int32_t>(defaults.integerForKey(kDefaultTimeUnitsKey));
    s.timeUnitsPolicy = policy == 0 ? 1 : policy;
    s.timeUnits = units == 0 ? 4 : units;
}

}  // namespace

std::string kivObject::kivTypeDescription(int32_t code, bool detail) {
    const char* key = descriptionKey(code);
    if (key == nullptr) return "";
    std::string k = key;
    if (detail) k += " Detail";
    return platform::localized(k);
}

std::string kivObject::kivTypeSectionDescription(int32_t code) {
    switch (code) {
        case 0: return platform::localized("Object");
        case 1: return platform::localized("Diagramm");
        case 100: return platform::localized("Process");
        case 200: return platform::localized("Resource");
        case 300: return platform::localized("Logic step");
        case 400: return platform::localized("Trigger");
        case 500: return platform::localized("Support");
        default: return "";
    }
}

int32_t kivObject::kivTypeSection(int32_t code) {
    // Negative codes compare as large unsigned numbers and fall in the last section.
    auto u = static_cast<uint32_t>(code);
    if (u < 100) return 0;
    if (u < 200) return 100;
    if (u < 300) return 200;
    if (u < 400) return 300;
    if (u < 500) return 400;
    return 500;
}

int32_t kivObject::kivTypeClass(int32_t code) {
    switch (code) {
        case 0: case 1: case 10000: return 0;
        case 101: case 201: case 203: return 2;
        case 401: case 501: case 502: return 3;
        default: return 1;
    }
}

bool kivObject::kivTypeCanChange(int32_t code) {
    int32_t section = kivTypeSection(code);
    return section == 100 || section == 200;
}

bool kivObject::kivTypeCanDrillDown(int32_t code) {
    switch (code) {
        case 1: case 300: case 301: case 302: case 303: case 400: case 401: case 500: case 502:
            return false;
        default: return true;
    }
}

std::shared_ptr<kivObject> kivObject::kivObjectByType(int32_t code) {
    std::shared_ptr<kivObject> made;
    switch (code) {
        case 0: made = std::make_shared<kivObject>(); break;
        case 1: made = std::make_shared<kivDiagramm>(); break;
        case 100: case 101: case 102: made = std::make_shared<kivProcess>(); break;
        case 200: case 201: case 202: case 203: case 204: made = std::make_shared<kivResource>(); break;
        case 301: made = std::make_shared<kivDecisionStep>(); break;
        case 302: made = std::make_shared<kivTimeBuffer>(); break;
        case 303: made = std::make_shared<kivGroup>(); break;
        case 400: made = std::make_shared<kivTrigger>(); break;
        case 401: made = std::make_shared<kivProxy>(); break;
        case 501: made = std::make_shared<kivFolder>(); break;
        case 502: made = std::make_shared<kivComment>(); break;
        default: return nullptr;
    }
    made->init();
    if (kivTypeSection(code) == 100 || kivTypeSection(code) == 200) made->setKivType(code);
    return made;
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
