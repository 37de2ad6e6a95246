// Drawing and editing links by touch: the link modes of the touch machine (6 new link, 7 link
// being drawn, 8 link edit, 14 quick link from the link handle).
#include "canvas/layers/kivDiagEditFrameLayer.h"
#include "canvas/layers/kivDiagEditLayer.h"
#include "canvas/view/kivDiagView.h"

// SEAM: kivDiagView::linkEditPress (link editing by touch is not built yet: no route point or port is hit)
std::shared_ptr<kivLink> kivDiagView::linkEditPress(platform::Point) { return nullptr; }
// SEAM: kivDiagView::linkPress (drawing links by touch is not built yet: a press in a link mode does nothing)
void kivDiagView::linkPress(platform::Point, const std::shared_ptr<kivObject>&) {}
// SEAM: kivDiagView::linkMoved (drawing links by touch is not built yet: nothing follows the finger)
void kivDiagView::linkMoved(platform::Point) {}
// SEAM: kivDiagView::linkReleased (drawing links by touch is not built yet: nothing is connected)
void kivDiagView::linkReleased(platform::Point) {}
// SEAM: kivDiagView::quickLinkMoved (quick links are not built yet: no object is pointed at)
void kivDiagView::quickLinkMoved(platform::Point) {}
// SEAM: kivDiagView::quickLinkReleased (quick links are not built yet: nothing is created, the edit rests in mode 1 with the source still edited)
void kivDiagView::quickLinkReleased(platform::Point) {
    activeMarker_ = 0;
    pointedObject_.reset();
    editMode_ = EditModeEdit;
    fitEditLayers();
    editLayer_->setNeedsDisplay();
    editFrameLayer_->setNeedsDisplay();
    updateObjectsLayers();
}
// SEAM: kivDiagView::resetLinkPortAlternatives (link editing by touch is not built yet: no port alternatives)
void kivDiagView::resetLinkPortAlternatives() {}
