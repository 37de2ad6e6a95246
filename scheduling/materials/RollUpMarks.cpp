// The marks a material roll-up in progress knows (see RollUpMarks.h for why they hold).
#include "scheduling/materials/RollUpMarks.h"

#include <memory>
#include <unordered_map>

#include "core/kivDiagramm.h"
#include "platform/foundation/runtime/Reset.h"

namespace rollup_marks {

namespace {

struct Known {
    int depth = 0;  // roll-ups running, nested in one another
    bool stopAtMarked = true;
    // Checked against the pointer, so a diagram freed meanwhile is never mistaken for a new one
    // at the same address.
    std::unordered_map<const kivDiagramm*, std::weak_ptr<const kivObject>> climbed;
};

Known& known() {
    static Known* made = [] {
        auto* k = new Known;
        platform::registerReset("kivDiagramm.rollUpMarks", [k] {
            k->depth = 0;
            k->stopAtMarked = true;
            k->climbed.clear();
        });
        return k;
    }();
    return *made;
}

}  // namespace

RollUp::RollUp() { ++known().depth; }

RollUp::~RollUp() {
    Known& k = known();
    if (--k.depth == 0) k.climbed.clear();
}

bool isMarkedToTop(const kivDiagramm& d) {
    const Known& k = known();
    if (k.depth == 0 || !k.stopAtMarked || !d.isMaterialsChanghed()) return false;
    auto it = k.climbed.find(&d);
    return it != k.climbed.end() && !it->second.expired();
}

void climbedThrough(const kivDiagramm& d) {
    Known& k = known();
    if (k.depth == 0) return;
    k.climbed.insert_or_assign(&d, d.weak_from_this());
}

void cleared(const kivDiagramm& d) {
    Known& k = known();
    if (!k.climbed.empty()) k.climbed.erase(&d);
}

bool isStopAtMarked() { return known().stopAtMarked; }
void setStopAtMarked(bool v) { known().stopAtMarked = v; }

}  // namespace rollup_marks
