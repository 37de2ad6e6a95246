/*
 * Draws a fever chart across the view's full bounds, using its own until another is set.
 */
#include "scheduling/screens/kivFeverChartView.h"

kivFeverChartView::kivFeverChartView(const platform::Rect& frame)
    : View(frame), feverChart_(std::make_shared<kivFeverChart>()) {
    feverChart_->setOnCanva(true);
    setBackgroundColor(platform::gfx::Color::white(1));
}

void kivFeverChartView::drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) {
    View::drawRect(ctx, dirty);
    // After setFeverChart(nullptr) only the base view's drawing remains.
    if (feverChart_) feverChart_->draw(ctx, bounds());
}
