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
