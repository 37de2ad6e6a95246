// The tip panel's placement, drawing and buttons.
//
// Placement: from where the row's content starts in the names pane, at least 200 wide,
// shifted left (or spanning the page from x 0) so it stays on the page, as high as its text
// and assignment blocks need plus the toolbar, and moved up to end at the screen's bottom.
#include "gantt/kivGanttTipPanelView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "canvas/screens/ScreenArtwork.h"
#include "core/ShownName.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "gantt/kivGanttCache.h"
#include "gantt/kivGanttTipDelegate.h"
#include "objects/kivIconView.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/Toolbar.h"

using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Context;
using platform::gfx::Font;
using platform::gfx::LineBreakMode;
using platform::gfx::TextAlignment;
using namespace platform::ui;

namespace gantttippanel {

constexpr int64_t kListNumberIcon = 3002;
constexpr const char* kDiagramAssignmentKey = "diagramm assignment";
constexpr const char* kGroupAssignmentKey = "group assignment";

// Null when the delegate, the focus row or the row's object is missing, so callers need one check.
// A non-null result also proves that the delegate and its focusItem() are there, which tipFrame
// relies on when it uses the row again.
std::shared_ptr<kivObject> focusObject(kivGanttTipDelegate* delegate) {
    if (!delegate) return nullptr;
    const auto& item = delegate->focusItem();
    return item ? item->obj() : nullptr;
}

std::shared_ptr<BarButtonItem> button(const char* image, std::function<void()> action) {
    // The wrapper drops the item argument, so callers can pass a plain action. When the artwork
    // isn't found the image name becomes the button's title, and the button still works.
    auto act = [action = std::move(action)](BarButtonItem&) { action(); };
    auto art = screenArtwork(image);
    auto item = art ? BarButtonItem::withImage(*art, BarItemStyle::Bordered, act)
                    : BarButtonItem::withTitle(image, BarItemStyle::Bordered, act);
    item->setWidth(kivGanttTipPanelView::kButtonWidth);
    return item;
}

// The units line of an assignment: "50%", or "50%  [label]" for one copied from the
// diagram or a group.
std::string unitsText(const kivAssignment& a) {
    // Rounded to a whole percent: 66.7 units give "67%".
    const std::string units = platform::format("%.0f%%", a.units());
    if (a.subtype() == kivAssignment::kFromParent) return units + "  [" + platform::localized(kDiagramAssignmentKey) + "]";
    if (a.subtype() == kivAssignment::kFromGroup) return units + "  [" + platform::localized(kGroupAssignmentKey) + "]";
    return units;
}

// The resource's name, its short name when the name is missing or too wide, or "?".
std::string resourceTitle(const kivWorkResource& r, double width, const Font& font) {
    // Measuring matters only when both names exist. With no short name the full name is returned
    // however wide it is, and drawRect truncates its tail; a short name is returned unmeasured.
    const auto& name = r.name();
    const auto& shortName = r.shortName();
    const bool hasShort = shortName && !shortName->empty();
    if (name && !name->empty()) {
        if (!hasShort || platform::gfx::measureText(*name, font).width <= width) return *name;
        return *shortName;
    }
    return hasShort ? *shortName : "?";
}

}  // namespace gantttippanel

// The order matters: tipFrame reads the row through the delegate, so that is set first, and
// makeToolbar places the bar from bounds(), so the frame must be set before it.
std::shared_ptr<kivGanttTipPanelView> kivGanttTipPanelView::initWithFrame(const Rect&, kivGanttTipDelegate* delegate) {
    auto panel = std::make_shared<kivGanttTipPanelView>();
    panel->kivDelegate_ = delegate;
    panel->setBackgroundColor(Color{0, 0, 0, 0});
    panel->setFrame(panel->tipFrame());
    panel->makeToolbar();
    return panel;
}

// Computes the frame afresh from the focus row and the cache, so it can be called again after
// scrolling or rotation. Without an object or a cache the result is an empty rectangle.
Rect kivGanttTipPanelView::tipFrame() const {
    auto obj = gantttippanel::focusObject(kivDelegate_);
    if (!obj) return {};
    const auto& item = kivDelegate_->focusItem();
    const auto& cache = kivDelegate_->ganttCache();
    if (!cache) return {};
    // Indent level 0 gives x 12, level 2 gives 42. With a names pane 300 wide, level 2 leaves a
    // width of 257.5; deeper rows fall back to the minimum of 200.
    double x = 15 * static_cast<double>(item->indentLevel()) + 12;
    const double top = cache->topOfItem(item) + kivDelegate_->headerOffset();
    double w = std::max(cache->namesWidth() - x - 0.5, kMinWidth);
    const double page = cache->pageSize().width;
    // On a page 320 wide, x 132 and width 200 overrun by 12, so x becomes 120. On a page 180 wide,
    // x 12 and width 200 overrun by 32, more than x can give, so the panel takes x 0 and width
    // 180, the one case where it is narrower than kMinWidth.
    if (page <= x + w) {
        const double over = x + w - page;
        if (over > x) {
            x = 0;
            w = page;
        } else {
            x -= over;
        }
    }
    // An unnamed object is named by its type (drawn in grey).
    double t = std::max(platform::gfx::measureText(shownName(*obj).text, Font::systemFont(17), {w - 76, 100}).height,
                        kMinHeightOfName);
    // The fonts and widths measured here, 17 at w - 76 for the name and 12 at w - 10 for the
    // description, are those drawRect draws with. Change them in both places, or the card no
    // longer fits its text.
    if (auto description = obj->description(); description && !description->empty())
        t += platform::gfx::measureText(*description, Font::systemFont(12), {w - 10, 100}).height + 6;
    if (const auto& assignments = obj->assignments())
        t += kAssignmentHeight * static_cast<double>(assignments->size());
    // The 50 covers the 44 high toolbar and 6 more. A name 21 high with two assignments gives 21 +
    // 70 + 50 = 141; a bare one-line name of 20 is raised to 30 and gives 80.
    const double h = std::max(t, 30.0) + 50;
    double y = top;
    const double bottom = kivDelegate_->diagramHeight();
    // With a screen 600 high, a panel 141 high at y 500 moves up to 459. Aligning the bottom edge
    // keeps the toolbar on the screen even when the panel is the taller of the two.
    if (y + h > bottom) y = bottom - h;
    return Rect{x, y, w, h};
}

// Called once, from initWithFrame; layoutTip moves the panel but doesn't come back here. The
// drill-down button and the enabled state of delete therefore reflect the object as it was when
// the tip opened.
void kivGanttTipPanelView::makeToolbar() {
    auto obj = gantttippanel::focusObject(kivDelegate_);
    if (!obj) return;
    const Rect b = bounds();
    toolbar_ = std::make_shared<Toolbar>(Rect{0, b.height - kToolbarHeight, b.width, kToolbarHeight});
    // The flexible top margin keeps the bar at the panel's bottom when layoutTip gives the panel
    // another height.
    toolbar_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    toolbar_->setBarTintColor(Color{0, 0, 0, 0.3});
    toolbar_->setTintColor(Color{1, 1, 1, 1});
    // The button actions capture a plain this: the panel owns the toolbar and through it the
    // items, so a shared pointer here would make the panel keep itself alive.
    auto trashItem = BarButtonItem::system(SystemItem::Trash, [this](BarButtonItem&) { trash(); });
    trashItem->setWidth(kButtonWidth);
    trashItem->setStyle(BarItemStyle::Bordered);
    auto holder = obj->diagramm();
    // An object without a diagram can be deleted; one in a hidden or locked diagram can't.
    trashItem->setEnabled(!(holder && holder->isHiddenOrLocked()));
    // The flexible space keeps delete at the left edge, away from the other buttons at the right.
    std::vector<std::shared_ptr<BarButtonItem>> items{trashItem, BarButtonItem::flexibleSpace()};
    if (obj->haveDrillDown()) items.push_back(gantttippanel::button("dveDrillDown.png", [this] { drillDown(); }));
    items.push_back(gantttippanel::button("dveEdit.png", [this] { openCard(); }));
    items.push_back(gantttippanel::button("dveFlow.png", [this] { flowChart(); }));
    toolbar_->setItems(std::move(items));
    addSubview(toolbar_);
}

void kivGanttTipPanelView::drawRect(Context& ctx, const Rect&) {
    auto obj = gantttippanel::focusObject(kivDelegate_);
    const Rect b = bounds();
    const double w = b.width, h = b.height;
    ctx.save();
    // Opaque, the grey that black at 0.8 gives over the chart's white: the rows it lies over
    // would show their names through its own texts and buttons.
    ctx.setFillColor(Color{0.2, 0.2, 0.2, 1});
    ctx.fillRect(b);
    ctx.setLineWidth(1);
    ctx.setLineDash(0, {});
    ctx.setStrokeColor(Color{0.3, 0.3, 0.3, 0.9});
    ctx.strokeRect(b);
    // The row can lose its object while the panel is still shown; then the empty card is drawn.
    // This early return needs its own restore to match the save above.
    if (!obj) {
        ctx.restore();
        return;
    }
    const Color white{1, 1, 1, 1}, dim{1, 1, 1, 0.7};
    ctx.setFillColor(white);
    ctx.setStrokeColor(Color{0.7, 0.7, 0.7, 1});
    obj->drawIcon(ctx, Rect{b.x + 5, b.y + 4, 22, 22});
    // Set again so that the list icon doesn't depend on the colours left behind by the object's
    // own icon drawing.
    ctx.setFillColor(white);
    ctx.setStrokeColor(Color{0.7, 0.7, 0.7, 1});
    kivIconView::drawIcon(gantttippanel::kListNumberIcon, ctx, Rect{b.x + 36, b.y + 4, 22, 22});
    // List order 0 counts as no number: the icon stays empty.
    if (obj->listOrder() != 0)
        ctx.drawText(platform::format("%li", static_cast<long>(obj->listOrder())), Rect{b.x + 36, b.y + 8, 22, 18},
                     Font::systemFont(11), white, TextAlignment::Center, LineBreakMode::Clip);
    // From here y is the running top of the next block. Without a name it starts at 24; a name
    // drawn 42 high moves it to 46.
    double y = kMinHeightOfName + 4;
    if (const ShownName name = shownName(*obj); !name.text.empty()) {
        const auto drawn = ctx.drawText(name.text, Rect{b.x + 67, b.y + 4, w - 76, 100}, Font::systemFont(17),
                                        name.color(white), TextAlignment::Left, LineBreakMode::TruncateTail);
        y = std::max(drawn.height, kMinHeightOfName) + 4;
    }
    if (auto description = obj->description(); description && !description->empty()) {
        const auto drawn = ctx.drawText(*description, Rect{5, y + 3, w - 10, h - y - 43}, Font::systemFont(12), white,
                                        TextAlignment::Left, LineBreakMode::TruncateTail);
        y += drawn.height + 4;
    }
    if (const auto& assignments = obj->assignments(); assignments && !assignments->empty()) {
        y += 2;
        const Font nameFont = Font::systemFont(15);
        // The name column starts at x 56 and ends 5 before the right edge: a panel 200 wide gives
        // 139.
        const double a = w - 61;
        for (const auto& assignment : *assignments) {
            auto resource = assignment ? assignment->resource() : nullptr;
            // Skipped before y advances, so an entry without a resource leaves no gap in the list.
            if (!resource) continue;
            const Color tone = assignment->subtype() != kivAssignment::kOwn ? dim : white;
            ctx.setFillColor(tone);
            resource->drawSignInRect(Rect{5, y + 6, 17, 20}, ctx);
            // The size check also protects the scale below from dividing by zero.
            if (const auto& icon = resource->icon(); icon && icon->size().width > 0 && icon->size().height > 0) {
                ctx.save();
                // Four quarter circles of radius 2 form a rounded 28 by 28 square, from x 23 to 51
                // and y + 2 to y + 30. The clip must stay inside this save and restore, or the
                // texts after it would be cut off too.
                ctx.beginPath();
                ctx.addArc(49, y + 4, 2, -std::numbers::pi / 2, 0, 0);
                ctx.addArc(49, y + 28, 2, 0, std::numbers::pi / 2, 0);
                ctx.addArc(25, y + 28, 2, std::numbers::pi / 2, std::numbers::pi, 0);
                ctx.addArc(25, y + 4, 2, std::numbers::pi, 3 * std::numbers::pi / 2, 0);
                ctx.closePath();
                ctx.clip();
                const auto size = icon->size();
                // Fits the icon whole and centred: 56 by 28 scales by 0.5 to 28 by 14, drawn 7
                // below the square's top.
                const double s = std::min(28 / size.width, 28 / size.height);
                const double iw = size.width * s, ih = size.height * s;
                ctx.drawImage(*icon, Rect{23 + (28 - iw) / 2, y + 2 + (28 - ih) / 2, iw, ih});
                ctx.restore();
            }
            ctx.drawText(gantttippanel::resourceTitle(*resource, a, nameFont), Rect{56, y, a, 17}, nameFont, tone,
                         TextAlignment::Left, LineBreakMode::TruncateTail);
            ctx.setLineWidth(1);
            ctx.setStrokeColor(tone);
            // The sign for the add mode: exclusive is a ring with a plus, multiply a ring with a
            // dot, sum a plus alone, and other modes get none. The parts share the centre (62, y +
            // 24), so move them together.
            const int32_t mode = assignment->addMode();
            if (mode == CalendarAddExclusive || mode == CalendarAddMultiply) ctx.strokeEllipse(Rect{56, y + 18, 12, 12});
            if (mode == CalendarAddSum || mode == CalendarAddExclusive) {
                ctx.beginPath();
                ctx.moveTo(62, y + 21);
                ctx.lineTo(62, y + 27);
                ctx.moveTo(59, y + 24);
                ctx.lineTo(65, y + 24);
                ctx.stroke();
            }
            if (mode == CalendarAddMultiply) ctx.fillEllipse(Rect{60, y + 22, 4, 4});
            ctx.setFillColor(dim);
            ctx.drawText(gantttippanel::unitsText(*assignment), Rect{70, y + 18, w - 75, 13}, Font::systemFont(10), dim,
                         TextAlignment::Left, LineBreakMode::TruncateTail);
            // The same step that tipFrame reserves for an assignment.
            y += kAssignmentHeight;
        }
    }
    ctx.restore();
}

void kivGanttTipPanelView::trash() {
    // The tip closes whether or not the object was deleted, as deleteObject reports nothing back.
    if (!kivDelegate_) return;
    kivDelegate_->deleteObject();
    kivDelegate_->dismissTip();
}

void kivGanttTipPanelView::flowChart() {
    // Unlike the other three actions, this one doesn't dismiss the tip itself.
    if (kivDelegate_) kivDelegate_->openFlowChart();
}

void kivGanttTipPanelView::drillDown() {
    if (!kivDelegate_) return;
    // The delegate acts on its current focus row, so it is asked before the tip is dismissed.
    kivDelegate_->drillDown();
    kivDelegate_->dismissTip();
}

void kivGanttTipPanelView::openCard() {
    if (!kivDelegate_) return;
    kivDelegate_->openObject();
    kivDelegate_->dismissTip();
}
