// The diagram's checklist number, as the checklist rows of the inspector move it. A number
// passes down: the diagrams opened by the diagram's objects follow it.
#include "core/kivDiagramm.h"
#include "core/kivObject.h"

void kivDiagramm::checklistPromoteToNumber(int64_t number) {
    if (checklistNumber() == number) return;
    setChecklistNumber(number);
    for (const auto& obj : kivObjects()) {
        if (!obj || !obj->haveDrillDown()) continue;
        if (auto d = obj->drillDown()) d->checklistPromoteToNumber(number);
    }
}

void kivDiagramm::checklistUncheckNumber(int64_t number) { checklistPromoteToNumber(number); }

// SEAM: checklistCheckNumber (the checklist's step order is not built yet: no step follows)
void kivDiagramm::checklistCheckNumber(int64_t) {}

// SEAM: checklistSafeNumber (the checklist's steps are not built yet: the number as stored)
int64_t kivDiagramm::checklistSafeNumber() { return checklistNumber() < 0 ? 0 : checklistNumber(); }
