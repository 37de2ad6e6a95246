/*
 * Forwards the card protocol's calls to the Gantt screen and holds no state beyond the reference
 * to it. The questions for object, timing and diagram go to the screen's card-specific getters,
 * while most other calls pass on under the same name with their arguments unchanged. The reference
 * is used unchecked, so the screen must outlive any call made here.
 */
#include "gantt/kivGanttCardHost.h"

#include "gantt/kivGanttViewController.h"

std::shared_ptr<kivObject> kivGanttCardHost::object() { return screen_.cardObject(); }
std::shared_ptr<kivTiming> kivGanttCardHost::timing() { return screen_.cardTiming(); }
std::shared_ptr<kivDiagramm> kivGanttCardHost::diagramm() { return screen_.cardDiagramm(); }
void kivGanttCardHost::dismissCard() { screen_.dismissCard(); }
void kivGanttCardHost::needModalCard(bool editing, int32_t stage) { screen_.needModalCard(editing, stage); }
bool kivGanttCardHost::isModalCard() { return screen_.isModalCard(); }
void kivGanttCardHost::selectedObjectType(int32_t type) { screen_.selectedObjectType(type); }
void kivGanttCardHost::transformObjectType(int32_t type) { screen_.transformObjectType(type); }
void kivGanttCardHost::objectChanged() { screen_.objectChanged(); }
void kivGanttCardHost::objectChangedWithDelay(double seconds) { screen_.objectChangedWithDelay(seconds); }
void kivGanttCardHost::drillDown() { screen_.drillDown(); }
void kivGanttCardHost::drillDownVersion(int64_t version) { screen_.drillDownVersion(version); }
void kivGanttCardHost::rollUp() { screen_.rollUp(); }
void kivGanttCardHost::showDiagrammFor(const std::shared_ptr<kivObject>& obj) { screen_.showDiagrammFor(obj); }
void kivGanttCardHost::update() { screen_.update(); }
// The link itself is not passed on; an added link just makes the screen update.
void kivGanttCardHost::linkDidAdded(const std::shared_ptr<kivLink>&) { screen_.update(); }
// Nothing happens before a link is deleted, so this call brings no refresh.
void kivGanttCardHost::linkWillDeleted(const std::shared_ptr<kivLink>&) {}
void kivGanttCardHost::analyseAsProject() { screen_.analyseAsProject(); }
void kivGanttCardHost::layersDidChanged() {}
