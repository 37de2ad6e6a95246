/*
 * Forwards the calls of the object card and the timing control to the canvas. The host keeps no
 * state besides the reference to the canvas, so each answer reflects the canvas at the moment of
 * the call. That reference must stay valid for as long as a card or timing control can call back.
 */
#include "canvas/view/CanvasCardHost.h"

#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramm.h"

// The one call that goes to a differently named canvas method. The edited object is asked for anew
// each time, so a change of selection needs no update here.
std::shared_ptr<kivObject> CanvasCardHost::object() { return canvas_.editedObject(); }
std::shared_ptr<kivDiagramm> CanvasCardHost::diagramm() { return canvas_.diagramm(); }
void CanvasCardHost::dismissCard() { canvas_.dismissCard(); }
void CanvasCardHost::needModalCard(bool editing, int32_t stage) { canvas_.needModalCard(editing, stage); }
bool CanvasCardHost::isModalCard() { return canvas_.isModalCard(); }
void CanvasCardHost::selectedObjectType(int32_t type) { canvas_.selectedObjectType(type); }
void CanvasCardHost::transformObjectType(int32_t type) { canvas_.transformObjectType(type); }
void CanvasCardHost::objectChanged() { canvas_.objectChanged(); }
void CanvasCardHost::objectChangedWithDelay(double seconds) { canvas_.objectChangedWithDelay(seconds); }
void CanvasCardHost::drillDown() { canvas_.drillDown(); }
void CanvasCardHost::drillDownVersion(int64_t version) { canvas_.drillDownVersion(version); }
void CanvasCardHost::rollUp() { canvas_.rollUp(); }
void CanvasCardHost::showDiagrammFor(const std::shared_ptr<kivObject>& obj) { canvas_.showDiagrammFor(obj); }
void CanvasCardHost::update() { canvas_.update(); }
// Link changes pass straight through, so their order is the card's: whatever the canvas records
// happens inside these calls, before they return.
void CanvasCardHost::linkDidAdded(const std::shared_ptr<kivLink>& link) { canvas_.linkDidAdded(link); }
void CanvasCardHost::linkWillDeleted(const std::shared_ptr<kivLink>& link) { canvas_.linkWillDeleted(link); }
void CanvasCardHost::analyseAsProject() { canvas_.analyseAsProject(); }
void CanvasCardHost::layersDidChanged() { canvas_.layersDidChanged(); }
void CanvasCardHost::dismissTiming() { canvas_.dismissTiming(); }
void CanvasCardHost::updateTiming() { canvas_.updateTiming(); }
void CanvasCardHost::showTimingDetail() { canvas_.showTimingDetail(); }
