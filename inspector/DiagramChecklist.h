#pragma once
// The diagram's checklist (inspector/DiagramChecklist.cpp): the steps of each stage and
// moving the diagram's checklist number over them.
// Step number = stage x 100 + step index; the checklist number is the first step not done.
// A full checklist (isNotFolder NO) has four stages, a short one only stage 0.
#include <cstdint>
#include <string>

class kivDiagramm;

inline constexpr int64_t checklistSections() { return 4; }
inline constexpr int64_t checklistNumberForSection(int32_t stage, int64_t step) { return stage * 100 + step; }
inline constexpr int32_t checklistSectionForNumber(int64_t number) { return static_cast<int32_t>(number / 100); }
inline constexpr int64_t checklistStepForNumber(int64_t number) { return number % 100; }
std::string checklistSectionTitle(int32_t stage);
// Which text of a step a key names (`checklistNumberText`'s type); any other number the name.
enum ChecklistText : int64_t {
    ChecklistTextName = 0,         // the step's name
    ChecklistTextDescription = 1,  // "_desc"
    ChecklistTextComment = 2,      // "_comment"
    ChecklistTextAction = 3,       // "_action"
};
// The text key of the step.
std::string checklistNumberText(int64_t number, int64_t type);
int64_t checklistSectionSteps(kivDiagramm& diagramm, int32_t stage);
int64_t checklistMaxNumber(kivDiagramm& diagramm);
// The number every step done gives: 400 full, 100 short.
int64_t checklistCompleteNumber(kivDiagramm& diagramm);
int64_t checklistNextNumberFor(kivDiagramm& diagramm, int64_t number);
int64_t checklistPreviousNumberFor(kivDiagramm& diagramm, int64_t number);
// Sets the checklist number (nothing when equal); past the building stage it brings the
// drill-downs still building (not of skip objects) to their completion number.
void checklistPromoteToNumber(kivDiagramm& diagramm, int64_t number);
// To the number after the step; back to the step itself (it and later steps unchecked).
void checklistCheckNumber(kivDiagramm& diagramm, int64_t number);
void checklistUncheckNumber(kivDiagramm& diagramm, int64_t number);
// The checklist number, limited to the last valid one.
int64_t checklistSafeNumber(kivDiagramm& diagramm);
int64_t checklistMaxOrder(kivDiagramm& diagramm);
int64_t checklistOrderForNumber(kivDiagramm& diagramm, int64_t number);
// -1 past the last step.
int64_t checklistNumberForOrder(kivDiagramm& diagramm, int64_t order);
