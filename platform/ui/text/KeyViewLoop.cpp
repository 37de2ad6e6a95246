/*
 * Gathers the window's text fields and text views afresh on each call, in tree order, then offers
 * focus to each of the others in turn from `from` until one takes it.
 */
#include "platform/ui/text/KeyViewLoop.h"

#include <algorithm>
#include <vector>

#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {
namespace {

void collectInputs(View* v, std::vector<View*>& out) {
    // Returning here prunes the whole subtree, so an input inside a hidden container is left out
    // too.
    if (v->isHidden()) return;
    if (dynamic_cast<TextField*>(v) != nullptr || dynamic_cast<TextView*>(v) != nullptr) out.push_back(v);
    for (const auto& sub : v->subviews()) collectInputs(sub.get(), out);
}

}  // namespace

bool focusNextTextInput(View& from, bool backwards) {
    Window* w = from.window();
    if (w == nullptr) return false;
    std::vector<View*> inputs;
    collectInputs(w, inputs);
    auto at = std::find(inputs.begin(), inputs.end(), &from);
    if (at == inputs.end() || inputs.size() < 2) return false;
    std::size_t n = inputs.size(), i = static_cast<std::size_t>(at - inputs.begin());
    for (std::size_t step = 1; step < n; ++step) {
        // Adding n first keeps the unsigned index from wrapping below zero: with n = 3 and i = 0,
        // backwards step 1 gives (0 + 3 - 1) % 3 = 2.
        View* next = inputs[(backwards ? i + n - step : i + step) % n];
        if (next->canBecomeFirstResponder() && next->becomeFirstResponder()) return true;
        if (!from.isFirstResponder()) return false;  // the old one let go, the new one refused
    }
    return false;
}

}  // namespace platform::ui
