#include "execution/CutShort.h"

#include <cstdint>

#include "platform/foundation/runtime/Jobs.h"

namespace cutshort {

namespace {

// The quit is looked at once every so many asks (it takes the main loop's lock).
constexpr uint32_t kAsksBetweenLooks = 64;

struct State {
    int depth = 0;
    uint32_t asks = 0;
    bool cut = false;
};

State& state() {
    thread_local State s;
    return s;
}

}  // namespace

Scope::Scope() {
    State& s = state();
    if (s.depth++ == 0) {
        s.cut = false;
        s.asks = 0;
    }
}

Scope::~Scope() { --state().depth; }

bool isCut() {
    State& s = state();
    if (s.depth == 0) return false;
    if (s.cut) return true;
    if (s.asks++ % kAsksBetweenLooks == 0) s.cut = platform::Jobs::shared().isStopping();
    return s.cut;
}

}  // namespace cutshort
