#include "canvas/layers/kivDiagTextEditLayer.h"

// SEAM: kivDiagTextEditLayer::isEditing (in-place text editing is not built yet: never editing)
bool kivDiagTextEditLayer::isEditing() const { return false; }
// SEAM: kivDiagTextEditLayer::endEditing (nothing is being edited)
void kivDiagTextEditLayer::endEditing() {}
// SEAM: kivDiagTextEditLayer::startEditing (in-place text editing is not built yet: no editor opens)
void kivDiagTextEditLayer::startEditing() {}
