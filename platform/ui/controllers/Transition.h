#pragma once
// One screen transition: the view changes, animated or not, then the step that ends it
// (the appearance callbacks). Unanimated, the end runs before this returns; animated, when the
// animation ends (headless: at the next turn of the run loop).
#include <functional>

#include "platform/ui/views/Animations.h"

namespace platform::ui {

inline void runTransition(bool animated, double duration, const std::function<void()>& changes,
                          std::function<void()> end) {
    if (!animated) {
        if (changes) changes();
        if (end) end();
        return;
    }
    Animations::animate(duration, changes ? changes : [] {}, [end = std::move(end)](bool) {
        if (end) end();
    });
}

}  // namespace platform::ui
