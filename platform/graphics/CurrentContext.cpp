#include "platform/graphics/CurrentContext.h"

#include <mutex>
#include <vector>

#include "platform/foundation/runtime/Reset.h"

namespace platform::gfx {

namespace {
thread_local std::vector<Context*> stack;
}

Context* currentContext() { return stack.empty() ? nullptr : stack.back(); }
void pushContext(Context& ctx) {
    // The reset (run on the main thread, between tests) drops what a failed drawing left
    // pushed, so no later test sees a context that is gone.
    static std::once_flag registered;
    std::call_once(registered, [] { registerReset("platform.gfx.currentContext", [] { stack.clear(); }); });
    stack.push_back(&ctx);
}
void popContext() {
    if (!stack.empty()) stack.pop_back();
}

}  // namespace platform::gfx
