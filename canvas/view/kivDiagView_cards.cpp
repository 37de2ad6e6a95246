#include "canvas/view/kivDiagView.h"

// SEAM: kivDiagView::openObject (the object card is not built yet: no card opens)
void kivDiagView::openObject() {}
// SEAM: kivDiagView::openTiming (timing popovers are not built yet: none opens)
void kivDiagView::openTiming(const platform::Point&) {}
// SEAM: kivDiagView::showChecklist (the checklist is not built yet: none opens)
void kivDiagView::showChecklist() {}
