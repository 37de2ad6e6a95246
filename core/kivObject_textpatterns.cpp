// Text patterns of an object (footers, calendar titles and notes) and the shifting of an
// object when the canvas grows; the description accessor, safe across threads.
//
// Placeholders are replaced once each over the whole text, in a fixed order, so text put in
// by an earlier step is seen by the later steps and never the other way round.
#include <array>
#include <cstdint>
#include <mutex>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "platform/foundation/text/Strings.h"

namespace {
// Striped locks for the description: one per object would cost every record a mutex.
std::mutex& descriptionLock(const void* object) {
    static std::array<std::mutex, 16> locks;
    return locks[(reinterpret_cast<std::uintptr_t>(object) >> 6) % locks.size()];
}
}  // namespace

OptString kivObject::description() const {
    std::lock_guard<std::mutex> hold(descriptionLock(this));
    return description_;
}

void kivObject::setDescription(const OptString& d) {
    std::lock_guard<std::mutex> hold(descriptionLock(this));
    description_ = d;
}

OptString kivObject::stringFromPattern(const OptString& pattern) {
    if (!pattern) return std::nullopt;
    if (pattern->find('{') == std::string::npos) return pattern;
    std::string text = *pattern;
    text = platform::replaceAll(text, "{n}", name_.value_or(""));
    text = platform::replaceAll(text, "{d}", description().value_or(""));
    auto has = [&text](const char* p) { return text.find(p) != std::string::npos; };
    if (has("{f}")) text = platform::replaceAll(text, "{f}", folderName());
    if (has("{#}")) text = platform::replaceAll(text, "{#}", WBSWithRoot(nullptr));
    if (has("{m}")) text = platform::replaceAll(text, "{m}", dateString(objectTimestamp_, true).value_or(""));
    if (has("{mt}")) text = platform::replaceAll(text, "{mt}", dateString(objectTimestamp_, false).value_or(""));
    if (has("{e}")) {
        std::string value;
        kivObject* source = this;
        std::shared_ptr<kivObject> holder;
        if (kivType_ == ObjectTypeDiagram) {
            holder = parent();
            source = holder.get();
        }
        if (source != nullptr) {
            value = stringForPeriod(static_cast<float>(source->expectedTimeInUnits()), source->timeUnitType(),
                                    source->actualCalendar().get());
        }
        text = platform::replaceAll(text, "{e}", value);
    }
    return text;
}

void kivObject::extendCanvasWidthAt(double x, double amount) {
    if (rect_.x < x) return;
    setRect(rect_.offset(amount, 0));
    objectChanged();
}

void kivObject::extendCanvasHeightAt(double y, double amount) {
    if (rect_.y < y) return;
    setRect(rect_.offset(0, amount));
    objectChanged();
}
