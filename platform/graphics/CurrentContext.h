#pragma once
// The calling thread's current drawing context (a stack: a view drawing into an off-screen
// image pushes the image's context over the window's). Jobs off the main thread get their own.
namespace platform::gfx {

class Context;

// Null when nothing is pushed on this thread.
Context* currentContext();
void pushContext(Context& ctx);
void popContext();

// Pushes for the scope.
class ContextScope {
public:
    explicit ContextScope(Context& ctx) { pushContext(ctx); }
    ~ContextScope() { popContext(); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
};

}  // namespace platform::gfx
