// The diagram's checklist: one number per diagram, the first step not done yet.
//
// Step numbers are stage x 100 + step index. A full checklist (the root, a diagram without
// parent object, a folder's drill-down: isNotFolder NO) has the stages 0-3 with 10, 7, 2 and
// 3 steps and is complete at 400; a short checklist (the drill-down of any other object)
// has stage 0 only and is complete at 100. Checking a step moves the number to the step
// after it, unchecking moves it to the step itself. Leaving the building stage brings every
// drill-down below (not those of groups, folders, comments or proxies without a master)
// that is still building to 100, recursively; going back changes no drill-down.
#include <array>
#include <cstdio>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "inspector/DiagramChecklist.h"
#include "platform/foundation/text/Localization.h"

namespace diagramm_checklist {

constexpr std::array<int64_t, 4> kFullSteps{10, 7, 2, 3};
constexpr int64_t kShortSteps = 10;
constexpr std::array<const char*, 4> kStageTitles{"Diagram building stage", "Planning stage", "Executing stage",
                                                  "Resume stage"};
// The number a drill-down still building is promoted to.
constexpr int64_t kPromotedNumber = 100;

}  // namespace diagramm_checklist

std::string checklistSectionTitle(int32_t stage) {
    if (stage < 0 || stage >= static_cast<int32_t>(diagramm_checklist::kStageTitles.size())) return "";
    return platform::localized(diagramm_checklist::kStageTitles[static_cast<std::size_t>(stage)]);
}

std::string checklistNumberText(int64_t number, int64_t type) {
    char key[32];
    std::snprintf(key, sizeof key, "STEP%04lli", static_cast<long long>(number));
    switch (type) {
        case ChecklistTextDescription: return std::string(key) + "_desc";
        case ChecklistTextComment: return std::string(key) + "_comment";
        case ChecklistTextAction: return std::string(key) + "_action";
        default: return key;
    }
}

int64_t checklistSectionSteps(kivDiagramm& diagramm, int32_t stage) {
    if (stage < 0 || stage >= static_cast<int32_t>(diagramm_checklist::kFullSteps.size())) return 0;
    if (diagramm.isNotFolder()) return stage == 0 ? diagramm_checklist::kShortSteps : 0;
    return diagramm_checklist::kFullSteps[static_cast<std::size_t>(stage)];
}

int64_t checklistMaxNumber(kivDiagramm& diagramm) { return diagramm.isNotFolder() ? 9 : 302; }

int64_t checklistCompleteNumber(kivDiagramm& diagramm) { return checklistNextNumberFor(diagramm, checklistMaxNumber(diagramm)); }

int64_t checklistNextNumberFor(kivDiagramm& diagramm, int64_t number) {
    int32_t stage = checklistSectionForNumber(number);
    int64_t step = checklistStepForNumber(number);
    if (step >= checklistSectionSteps(diagramm, stage) - 1) {
        ++stage;
        step = 0;
    } else {
        ++step;
    }
    if (diagramm.isNotFolder() && stage != 0) return checklistNumberForSection(1, 0);
    return checklistNumberForSection(stage, step);
}

int64_t checklistPreviousNumberFor(kivDiagramm& diagramm, int64_t number) {
    const int32_t stage = checklistSectionForNumber(number);
    const int64_t step = checklistStepForNumber(number);
    if (step > 0) return checklistNumberForSection(stage, step - 1);
    if (stage <= 0) return 0;
    return checklistNumberForSection(stage - 1, checklistSectionSteps(diagramm, stage - 1) - 1);
}

void checklistPromoteToNumber(kivDiagramm& diagramm, int64_t number) {
    if (diagramm.checklistNumber() == number) return;
    diagramm.setChecklistNumber(number);
    // Back into (or within) the building stage: the drill-downs keep their numbers.
    if (checklistSectionForNumber(number) == 0) return;
    const int64_t threshold = diagramm_checklist::kPromotedNumber;
    for (const auto& obj : diagramm.kivObjects()) {
        if (!obj || obj->isSkipClass() || !obj->haveDrillDown()) continue;
        auto d = obj->drillDown();
        if (d && d->checklistNumber() < threshold) checklistPromoteToNumber(*d, threshold);
    }
}

void checklistCheckNumber(kivDiagramm& diagramm, int64_t number) { checklistPromoteToNumber(diagramm, checklistNextNumberFor(diagramm, number)); }

void checklistUncheckNumber(kivDiagramm& diagramm, int64_t number) { checklistPromoteToNumber(diagramm, number); }

int64_t checklistSafeNumber(kivDiagramm& diagramm) {
    const int64_t n = diagramm.checklistNumber();
    if (n < 0) return 0;
    const int64_t last = checklistMaxNumber(diagramm);
    return n < last ? n : last;
}

int64_t checklistMaxOrder(kivDiagramm& diagramm) {
    int64_t total = 0;
    for (int32_t s = 0; s < checklistSections(); ++s) total += checklistSectionSteps(diagramm, s);
    return total;
}

int64_t checklistOrderForNumber(kivDiagramm& diagramm, int64_t number) {
    const int32_t stage = checklistSectionForNumber(number);
    int64_t order = checklistStepForNumber(number);
    for (int32_t s = 0; s < stage; ++s) order += checklistSectionSteps(diagramm, s);
    return order;
}

int64_t checklistNumberForOrder(kivDiagramm& diagramm, int64_t order) {
    for (int32_t s = 0; s < checklistSections(); ++s) {
        const int64_t steps = checklistSectionSteps(diagramm, s);
        if (order < steps) return checklistNumberForSection(s, order);
        order -= steps;
    }
    return -1;
}
