// Whether a diagram shows its footer band.
#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"

bool kivDiagramm::isFooter() {
    if (!isFlagA_) return false;
    auto delegate = AppDelegate_Base::sharedDelegate();
    if (delegate && delegate->copyrightString() && !delegate->copyrightString()->empty()) return true;
    auto owner = parent();
    return owner && owner->kivType() != ObjectTypeFolder;
}
