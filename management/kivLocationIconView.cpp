/*
 * Draws a location's picture and turns a tap on it into an edit request. The setters only store
 * their value and ask for a redraw, so drawRect works out the whole look from the stored location,
 * color and edit state. The receiver is held weakly, so the view never keeps its owner alive.
 */
#include "management/kivLocationIconView.h"

#include <algorithm>
#include <cmath>

#include "core/kivLocation.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/ui/views/Touch.h"

using platform::Rect;
using platform::gfx::Color;

kivLocationIconView::kivLocationIconView(std::shared_ptr<kivLocation> location, const Rect& frame)
    : View(frame), location_(std::move(location)) {
    setBackgroundColor(Color::clear());
}

void kivLocationIconView::setLocation(std::shared_ptr<kivLocation> location) {
    location_ = std::move(location);
    setNeedsDisplay();
}

void kivLocationIconView::setColor(std::optional<Color> color) {
    color_ = color;
    setNeedsDisplay();
}

void kivLocationIconView::setIsEdit(bool edit) {
    isEdit_ = edit;
    setNeedsDisplay();
}

// A height of 60 gives 5; a height of 30 gives 2.5, which rounds to 3.
double kivLocationIconView::cornerRadius(double height) { return std::round(height * 5 / 60); }

void kivLocationIconView::drawRect(platform::gfx::Context& ctx, const Rect&) {
    const Rect b = bounds();
    const double r = cornerRadius(b.height);
    ctx.save();
    ctx.beginPath();
    ctx.addRoundedRect(b, r);
    // The clip also trims the icon and the edit band to the rounded corners, until restore lifts
    // it.
    ctx.clip();
    ctx.setFillColor(Color::black().withAlpha(0.1));
    ctx.fillRect(b);
    // An icon with a zero side falls through to the sign, which also keeps the divisions below
    // from dividing by zero.
    if (location_ && location_->icon() && location_->icon()->size().width > 0 && location_->icon()->size().height > 0) {
        const auto size = location_->icon()->size();
        // The smaller ratio fits the whole icon without distortion: 120 × 60 in a 60 × 60 view
        // gives k = 0.5, drawn 60 × 30 and centred 15 down.
        const double k = std::min(b.width / size.width, b.height / size.height);
        const double w = size.width * k, h = size.height * k;
        ctx.drawImage(*location_->icon(), {b.x + (b.width - w) / 2, b.y + (b.height - h) / 2, w, h});
    } else if (location_) {
        const Color c = color_.value_or(Color::black());
        ctx.setFillColor(c);
        ctx.setStrokeColor(c);
        location_->drawSignInRect({b.x + 2 * r, b.y + 2 * r, b.width - 4 * r, b.height - 4 * r}, ctx);
    }
    if (isEdit_) {
        const Rect band{b.x, b.y + b.height - 15, b.width, 15};
        ctx.setFillColor(Color::black().withAlpha(0.3));
        ctx.fillRect(band);
        ctx.drawText(platform::localized("Edit"), band, platform::gfx::Font::systemFont(12), Color::white(1),
                     platform::gfx::TextAlignment::Center);
    }
    ctx.restore();
}

void kivLocationIconView::touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) {
    auto receiver = receiver_.lock();
    // Outside edit state, or once the receiver is gone, the touch goes on to the base class.
    if (isEdit_ && receiver) {
        receiver->editLocationIcon();
        return;
    }
    View::touchesEnded(touches, event);
}
