// Colour schemes: the class-wide scheme in use.
#include "core/kivObject.h"
#include "platform/foundation/runtime/Reset.h"

namespace {
int32_t& scheme() {
    static int32_t* s = [] {
        auto* made = new int32_t(0);
        platform::registerReset("kivObject.diagramStyle", [made] { *made = 0; });
        return made;
    }();
    return *s;
}
}  // namespace

// SEAM: kivObject::diagramStyle
int32_t kivObject::diagramStyle() { return scheme(); }
// SEAM: kivObject::setDiagramStyle (stores the scheme; styles are not built yet)
void kivObject::setDiagramStyle(int32_t s) { scheme() = s; }
