#include "platform/graphics/CurrentContext.h"

#include <vector>

namespace platform::gfx {

namespace {
thread_local std::vector<Context*> stack;
}

Context* currentContext() { return stack.empty() ? nullptr : stack.back(); }
void pushContext(Context& ctx) { stack.push_back(&ctx); }
void popContext() {
    if (!stack.empty()) stack.pop_back();
}

}  // namespace platform::gfx
