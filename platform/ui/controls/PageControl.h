#pragma once
// A row of dots, one per page, the current one in the tint colour. A tap left of the dots'
// centre goes back a page, right of it forward, sending ValueChanged when the page moved.
#include "platform/ui/controls/Control.h"

namespace platform::ui {

class PageControl : public Control {
public:
    static constexpr double kDotDiameter = 7;
    static constexpr double kDotSpacing = 9;

    explicit PageControl(const Rect& frame = {});

    long numberOfPages() const { return pages_; }
    void setNumberOfPages(long pages);
    long currentPage() const { return current_; }
    void setCurrentPage(long page);  // clamped
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool on);
    gfx::Color pageIndicatorTintColor() const { return dot_; }
    void setPageIndicatorTintColor(const gfx::Color& c);

    Rect rectForDot(long page) const;
    Size sizeForNumberOfPages(long pages) const;
    Size sizeThatFits(Size size) const override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;

protected:
    void endTracking(const Touch& touch) override;

private:
    long pages_ = 0;
    long current_ = 0;
    bool hidesForSinglePage_ = false;
    gfx::Color dot_;
};

}  // namespace platform::ui
