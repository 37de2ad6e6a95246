#pragma once
// The page strip at the bottom of the report screen: one small page icon per page, a tap or a
// drag along it chooses the page. Geometry (W = the strip's width):
//   pageWidth = 30, shrunk to (W - 80) / pages when the icons would not fit, never below 10;
//   initPos = (max((W - pageWidth * pages) / 2, 30), 14); icons stop 30 pt before the right edge.
// displayPage follows the finger; currentPage is the page last handed to the delegate, and the
// delegate hears of a page only when a touch ends on another page than the current one.
#include <memory>

#include "platform/ui/views/View.h"

class kivPageSelectionDelegate {
public:
    virtual ~kivPageSelectionDelegate() = default;
    virtual void setCurrentPage(int64_t page) = 0;
};

class kivPageSelectView : public platform::ui::View {
public:
    static constexpr double kIconStep = 30, kMinIconStep = 10, kSideMargin = 30, kIconTop = 14;
    static constexpr double kIconWidth = 8, kIconHeight = 11;

    explicit kivPageSelectView(const platform::Rect& frame);

    int64_t numberOfPages() const { return numberOfPages_; }
    // A different count resets the current and the shown page to none.
    void setNumberOfPages(int64_t n);
    int64_t currentPage() const { return currentPage_; }
    void setCurrentPage(int64_t page);
    int64_t displayPage() const { return displayPage_; }
    double pageWidth() const { return pageWidth_; }
    platform::Point initPos() const { return initPos_; }
    void setKivDelegate(std::weak_ptr<kivPageSelectionDelegate> d) { kivDelegate_ = std::move(d); }

    // The page under a point of the strip becomes the shown page (outside the icons: nothing).
    void setLocation(platform::Point p);
    // The icons that fit, 1-based, and each icon's top-left corner.
    int64_t drawnIcons() const;
    platform::Point iconOrigin(int64_t page) const;

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
    void layoutSubviews() override;
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

private:
    // pageWidth and initPos for the current width and count.
    void computeGeometry();

    int64_t numberOfPages_ = 0;
    int64_t currentPage_ = 0;
    int64_t displayPage_ = 0;
    double pageWidth_ = kIconStep;
    platform::Point initPos_{kSideMargin, kIconTop};
    std::weak_ptr<kivPageSelectionDelegate> kivDelegate_;
};
