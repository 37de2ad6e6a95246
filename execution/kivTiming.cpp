#include "execution/kivTiming.h"

// SEAM: kivTiming::deleteFromBase
void kivTiming::deleteFromBase() {}

std::optional<std::string> kivTiming::trueContext(const std::optional<std::string>& context) {
    if (!context || context->empty()) return std::nullopt;
    return context;
}

std::optional<std::string> kivTiming::parentContextFor(const std::optional<std::string>& context) {
    if (!context || context->empty()) return std::nullopt;
    auto slash = context->rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    return context->substr(0, slash);
}

std::optional<std::string> kivTiming::childContextFor(const std::optional<std::string>& context) {
    if (!context || context->empty()) return std::nullopt;
    return *context + "/";
}

bool kivTiming::isParentFlow(const std::optional<std::string>& context) {
    return !context || context->empty() || context->back() == '/';
}

std::shared_ptr<kivTiming> kivTiming::copy() const {
    auto t = std::make_shared<kivTiming>();
    t->start_ = start_;
    t->end_ = end_;
    t->progress_ = progress_;
    t->isStopped_ = isStopped_;
    t->outPort_ = outPort_;
    t->mode_ = mode_;
    t->context_ = context_;
    return t;
}

// SEAM: kivTiming::newTimingFor (no run records until the run engine exists)
std::shared_ptr<kivTiming> kivTiming::newTimingFor(const std::shared_ptr<kivObject>&) { return nullptr; }
