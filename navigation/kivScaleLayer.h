#pragma once
// The time axis above the outline rows: hour, day, month or year bands, whichever fit, on
// the same time-to-x mapping as the rows (kivListItemLayer::xForTime), and the now line.
#include "core/Vocabulary.h"
#include "platform/ui/views/View.h"

class kivScaleLayer : public platform::ui::View {
public:
    enum class Unit { None, Hour, Day, Month, Year };

    explicit kivScaleLayer(const platform::Rect& frame) : View(frame) {}

    const OptDate& start() const { return start_; }
    const OptDate& end() const { return end_; }
    void setStart(OptDate d);
    void setEnd(OptDate d);

    // The bands that fit `seconds` in a view `width` wide.
    static Unit unitFor(double seconds, double width);

    void layoutSubviews() override { setNeedsDisplay(); }
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    OptDate start_, end_;
};
