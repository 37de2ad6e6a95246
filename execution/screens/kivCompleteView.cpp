/*
 * Builds the completion overlay in one pass from the completion manager's list: the panel goes
 * onto the full-screen view, and the image, title, rows and next-diagram line go onto the panel in
 * its own coordinates. A tap on a jump button runs showDiagramm, which tells the delegate and then
 * closes; a touch that reaches the view itself goes straight to close. close starts the slide once
 * and removes the view when the animation ends. Because building clears the manager, a second view
 * built right afterwards would have nothing to list.
 */
#include "execution/screens/kivCompleteView.h"

#include <algorithm>
#include <functional>

#include "core/kivDiagramm.h"
#include "execution/kivCompleteManager.h"
#include "execution/screens/kivCompleteForeView.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Touch.h"

namespace {

using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Font;

constexpr const char* kDoneImage = "PlenvioDone";
constexpr const char* kRollUpImage = "dveRollUp";
constexpr const char* kDiagramCompleted = "Diagram completed";
constexpr const char* kDiagramsCompleted = "Diagrams completed";
constexpr const char* kNextActiveDiagram = "Next active diagram";
constexpr double kPanelMargin = 30;  // the panel's margin around the texts
constexpr double kRowHeight = 30;
constexpr double kButtonSize = 28;
constexpr double kCloseDuration = 0.5;
constexpr size_t kPhoneRows = 5;

// The layout figures of one idiom.
struct Metrics {
    // titleTop and imageCentreY are measured from the panel's top. afterTitle runs from the
    // title's top to the first row, beforeNext from the end of the rows to the next diagram's
    // line, and baseHeight is the height with no rows.
    double width, margin, titleTop, imageCentreY, afterTitle, beforeNext, boldSize, baseHeight;
};
constexpr Metrics kTablet{450, 20, 150, 95, 40, 35, 18, 240};
constexpr Metrics kPhone{300, 15, 90, 63, 30, 30, 15, 167};

// Gives nullopt when the bundle has no such file; JumpButton then draws its own symbol instead.
std::optional<platform::Image> bundleImage(const char* name) {
    auto path = platform::Bundle::pathForResource(name, "png");
    return path ? platform::Image::fromFile(*path) : std::nullopt;
}

// The jump to a diagram: its roll-up image, tagged with the diagram's identifier; a finger
// lifted inside it calls the action.
class JumpButton : public platform::ui::ImageView {
public:
    JumpButton(const Rect& frame, uint64_t diagramId, std::function<void(uint64_t)> action)
        : ImageView(frame), diagramId_(diagramId), action_(std::move(action)) {
        setTag(static_cast<int>(diagramId));
        setImage(bundleImage(kRollUpImage));
        setUserInteractionEnabled(true);
    }
    // Without its artwork: a white ring around an upward chevron.
    void drawRect(platform::gfx::Context& ctx, const Rect& dirty) override {
        if (image()) {
            ImageView::drawRect(ctx, dirty);
            return;
        }
        const Rect b = bounds();
        // A 28-point button gives r = 12. The 2 points taken off keep the 2-point stroke, half of
        // which falls outside the ellipse, within the bounds.
        const double cx = b.x + b.width / 2, cy = b.y + b.height / 2, r = std::min(b.width, b.height) / 2 - 2;
        ctx.setStrokeColor(Color::white(1));
        ctx.setLineWidth(2);
        ctx.beginPath();
        ctx.addEllipse(Rect{cx - r, cy - r, 2 * r, 2 * r});
        ctx.moveTo(cx - r / 2, cy + r / 4);
        ctx.lineTo(cx, cy - r / 4);
        ctx.lineTo(cx + r / 2, cy + r / 4);
        ctx.stroke();
    }
    // Taken here, so the overlay behind does not close on the touch down.
    void touchesBegan(const platform::ui::TouchSet&, const platform::ui::Event&) override {}
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event&) override {
        // A finger that slides off the button before lifting triggers nothing, and the overlay
        // stays open.
        auto t = touches.anyObject();
        if (t && pointInside(t->locationInView(this)) && action_) action_(diagramId_);
    }

private:
    uint64_t diagramId_;  // the tag too, which cannot hold every identifier
    std::function<void(uint64_t)> action_;
};

std::shared_ptr<platform::ui::Label> label(const Rect& frame, const std::string& text, const Font& font,
                                           platform::gfx::TextAlignment alignment) {
    auto l = std::make_shared<platform::ui::Label>(frame);
    l->setText(text);
    l->setFont(font);
    l->setTextColor(Color::white(1));
    l->setBackgroundColor(Color::clear());
    l->setTextAlignment(alignment);
    return l;
}

}  // namespace

kivCompleteView::kivCompleteView(const Rect& frame) : View(frame) { build(frame); }

void kivCompleteView::build(const Rect& frame) {
    setBackgroundColor(Color::clear());
    setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    auto& manager = kivCompleteManager::sharedManager();
    const auto completed = manager.completedDiagramms();
    const bool tablet = platform::ui::Device::isTablet();
    const Metrics& m = tablet ? kTablet : kPhone;
    // A phone lists at most five diagrams, so that the panel's height stays bounded; a tablet
    // lists them all.
    const size_t n = tablet ? completed.size() : std::min(completed.size(), kPhoneRows);
    const double w = m.width;
    // Three rows on a phone give 167 + 3 * 30 = 257.
    const double h = m.baseHeight + kRowHeight * static_cast<double>(n);
    const double left = m.margin + kPanelMargin;
    // On a phone this is 300 - 22 - 15 + 30 = 293, so the button ends at 321, inside the green
    // area's right edge at 330.
    const double buttonX = w - 22 - m.margin + kPanelMargin;
    const Font bold = Font::boldSystemFont(m.boldSize);
    const Font rowFont = Font::systemFont(14);
    // Captures the bare pointer because build runs in the constructor, where shared_from_this
    // cannot be used yet. The buttons holding it sit inside this view's own panel.
    auto jump = [this](uint64_t diagramId) { showDiagramm(diagramId); };

    // The frame is widened by the margin on each side, which kivCompleteForeView insets again, so
    // the green area measures w by h. Dividing by 2.2 sets it a little above the middle: of 440
    // free points, 200 lie above and 240 below.
    auto panel = std::make_shared<kivCompleteForeView>(Rect{frame.x + (frame.width - w) / 2 - kPanelMargin,
                                                            frame.y + (frame.height - h) / 2.2 - kPanelMargin,
                                                            w + 2 * kPanelMargin, h + 2 * kPanelMargin});
    panel->setAutoresizingMask(platform::ui::FlexibleLeftMargin | platform::ui::FlexibleRightMargin |
                               platform::ui::FlexibleTopMargin | platform::ui::FlexibleBottomMargin);
    panel->setAccessibilityIdentifier(kPanelID);
    addSubview(panel);

    auto image = std::make_shared<platform::ui::ImageView>();
    image->setImage(bundleImage(kDoneImage));
    image->sizeToFit();
    image->setCenter({w / 2 + kPanelMargin, m.imageCentreY});
    panel->addSubview(image);

    auto title = label(Rect{left, m.titleTop, w - 2 * m.margin, 25},
                       platform::localized(n < 2 ? kDiagramCompleted : kDiagramsCompleted), Font::boldSystemFont(22),
                       platform::gfx::TextAlignment::Center);
    title->setTextColor(Color::rgba(0.2, 1.0, 0.2));
    title->setAccessibilityIdentifier(kTitleID);
    panel->addSubview(title);

    double y = m.titleTop + m.afterTitle;
    for (size_t i = 0; i < n; ++i) {
        const auto& d = completed[i];
        panel->addSubview(label(Rect{left, y, w - 35 - 2 * m.margin, 25}, d->name().value_or(""), rowFont,
                                platform::gfx::TextAlignment::Left));
        // The newest diagram is the one on screen: it needs no jump.
        if (i > 0) panel->addSubview(std::make_shared<JumpButton>(Rect{buttonX, y + 1, kButtonSize, kButtonSize}, d->kivID(), jump));
        y += kRowHeight;
    }

    auto nextTitle = label(Rect{left, y + 5, w - 2 * m.margin, 25}, platform::localized(kNextActiveDiagram), bold,
                           platform::gfx::TextAlignment::Center);
    nextTitle->setAccessibilityIdentifier(kNextTitleID);
    panel->addSubview(nextTitle);

    // Work goes on in the diagram that holds the parent object of the last listed diagram.
    std::shared_ptr<kivDiagramm> next;
    // n is unsigned, so without this test an empty list would wrap n - 1 round to a huge index.
    if (n > 0) {
        if (auto p = completed[n - 1]->parent()) next = p->diagramm();
    }
    // There is no next line when the last listed diagram has no parent object or that object
    // yields no diagram; the heading above it stays.
    if (next) {
        const double rowY = y + m.beforeNext;
        panel->addSubview(label(Rect{left, rowY, w - 35 - 2 * m.margin, 25}, next->name().value_or(""), rowFont,
                                platform::gfx::TextAlignment::Left));
        panel->addSubview(std::make_shared<JumpButton>(Rect{buttonX, rowY + 1, kButtonSize, kButtonSize}, next->kivID(), jump));
    }
    // Comes last, after the rows and the next diagram have been worked out from the list.
    manager.clearDiagramms();
}

void kivCompleteView::showDiagramm(uint64_t diagramId) {
    // An identifier of 0 or a missing delegate skips the jump, but the overlay still closes.
    if (diagramId != 0 && kivDelegate_) kivDelegate_->showDiagramm(diagramId);
    close();
}

void kivCompleteView::touchesBegan(const platform::ui::TouchSet&, const platform::ui::Event&) { close(); }

void kivCompleteView::close() {
    // A second call during the slide would start another animation from the already moved centre.
    if (closing_) return;
    closing_ = true;
    // Stops further taps on the jump buttons while the view is still visible during the
    // half-second slide.
    setUserInteractionEnabled(false);
    // Held by the completion until the view has left its host.
    auto self = shared_from_this();
    const platform::Point c = center();
    // The changes block borrows c by reference and so has to run before this function returns. The
    // completion runs later and therefore holds self by value.
    platform::ui::Animations::animate(
        kCloseDuration, [&] { setCenter({c.x, c.y - bounds().height}); },
        [self](bool) { self->removeFromSuperview(); });
}
