/*
 * Shows a wheel for the completion bonus with a drawing of the percentage below it, and writes
 * each pick straight into the host's object. loadView builds both views without object data;
 * viewDidAppear then reads the object, sets the drawing and turns the wheel to the matching row.
 * didSelectRow goes the other way, from row to object, then through the diagram's check and back
 * to the drawing. rowFor and rowTitle share one numbering, in which row 0 is automatic and
 * percentages are shifted by one.
 */
#include "inspector/kivCardFixBonusController.h"

#include <algorithm>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "inspector/kiv5PercentLayer.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Label.h"

using platform::Rect;

namespace fix_bonus_card {
constexpr double kFadeIn = 0.4;
constexpr double kRowFontSize = 23;
int64_t clampedBonus(int64_t bonus) { return std::clamp<int64_t>(bonus, 0, 100); }
}  // namespace fix_bonus_card

kivCardFixBonusController::kivCardFixBonusController(std::weak_ptr<kivCardDelegate> host)
    : kivDelegate_(std::move(host)) {
    setAutomaticallyAdjustsScrollViewInsets(false);
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Complete %"));
}

// A fixed bonus of 40 gives row 41, and a stored 130 is clamped to 100 and gives row 101, the last
// of the 102. An unfixed bonus gives row 0 whatever its value.
long kivCardFixBonusController::rowFor(int64_t bonus, bool fixed) {
    return fixed ? static_cast<long>(fix_bonus_card::clampedBonus(bonus)) + 1 : 0;
}

std::string kivCardFixBonusController::rowTitle(long row) {
    if (row == 0) return platform::localized("Automatic");
    return std::to_string(row - 1) + "%";
}

void kivCardFixBonusController::loadView() {
    auto h = kivDelegate();
    auto root = std::make_shared<platform::ui::View>(Rect{0, 0, 400, 600});
    // A modal card gets an opaque white ground, any other a half-transparent one; without a host
    // it is also the transparent one.
    root->setBackgroundColor(h && h->isModalCard() ? platform::gfx::Color::white(1) : platform::gfx::Color::white(1, 0.5));
    root->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    auto self = std::static_pointer_cast<kivCardFixBonusController>(shared_from_this());
    bonusPicker_ = std::make_shared<platform::ui::PickerView>(Rect{0, 0, root->bounds().width, kPickerHeight});
    bonusPicker_->setDataSource(std::weak_ptr<platform::ui::PickerViewDataSource>(self));
    bonusPicker_->setDelegate(std::weak_ptr<platform::ui::PickerViewDelegate>(self));
    bonusPicker_->setShowsSelectionIndicator(true);
    bonusPicker_->setAutoresizingMask(platform::ui::FlexibleWidth);
    root->addSubview(bonusPicker_);
    percLayer_ = std::make_shared<kiv5PercentLayer>(Rect{0, 250, root->bounds().width, 260});
    percLayer_->setBackgroundColor(platform::gfx::Color::clear());
    percLayer_->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight |
                                    platform::ui::FlexibleTopMargin);
    // The drawing starts invisible because its percentage is not set until viewDidAppear, which
    // also fades it in.
    percLayer_->setAlpha(0);
    root->addSubview(percLayer_);
    setView(root);
}

void kivCardFixBonusController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    const Rect v = view()->bounds();
    const Rect p = bonusPicker_->frame();
    // Uses the wheel's present frame, so the drawing fills what is left below it even before the
    // next layout pass.
    percLayer_->setFrame(Rect{0, p.y + p.height, v.width, v.height - p.height - p.y - bottomLayoutGuideLength()});
}

void kivCardFixBonusController::viewDidLayoutSubviews() {
    // Layout can be asked for before loadView has made the wheel; there is nothing to place then.
    if (!bonusPicker_) return;
    const double t = topLayoutGuideLength(), b = bottomLayoutGuideLength();
    const Rect v = view()->bounds();
    bonusPicker_->setFrame(Rect{0, t, v.width, kPickerHeight});
    // The drawing takes the height left between the wheel and the bottom guide. In a view 460 high
    // with a top guide of 44 and no bottom guide, it starts at 260 and is 200 high.
    percLayer_->setFrame(Rect{0, t + kPickerHeight, v.width, v.height - kPickerHeight - t - b});
}

void kivCardFixBonusController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The animation block gets its own reference to the drawing, so it depends neither on the page
    // nor on the member.
    auto layer = percLayer_;
    platform::ui::Animations::animate(fix_bonus_card::kFadeIn, [layer] { layer->setAlpha(1); });
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj) {
        bonusPicker_->selectRow(0, 0, true);
        return;
    }
    percLayer_->setPercent(fix_bonus_card::clampedBonus(obj->completeBonus()));
    bonusPicker_->selectRow(rowFor(obj->completeBonus(), obj->isCompleteBonusFixed()), 0, true);
}

std::shared_ptr<platform::ui::View> kivCardFixBonusController::viewForRow(platform::ui::PickerView&, long row, long,
                                                                         std::shared_ptr<platform::ui::View> reusing) {
    // The cast gives null both when the wheel offers no view and when it offers one of another
    // type; a label is made in either case.
    auto label = std::dynamic_pointer_cast<platform::ui::Label>(reusing);
    if (!label) {
        label = std::make_shared<platform::ui::Label>(Rect{0, 0, 200, 50});
        label->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        label->setTextAlignment(platform::gfx::TextAlignment::Center);
        label->setFont(platform::gfx::Font::boldSystemFont(fix_bonus_card::kRowFontSize));
        label->setBackgroundColor(platform::gfx::Color::clear());
    }
    label->setText(rowTitle(row));
    return label;
}

void kivCardFixBonusController::didSelectRow(platform::ui::PickerView&, long row, long) {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj) return;
    if (row > 0) {
        obj->setIsCompleteBonusFixed(true);
        obj->setCompleteBonus(row - 1);
    } else {
        // The bonus goes back to 0 along with the flag, so no earlier fixed percentage is left
        // behind for the check below to start from.
        obj->setIsCompleteBonusFixed(false);
        obj->setCompleteBonus(0);
    }
    obj->setIsNeedSave(true);
    if (auto diagram = obj->diagramm()) {
        // The check is requested first and then run at once, so the bonus read below is already
        // the recalculated one.
        diagram->setIsNeedCheckStatus(true);
        diagram->checkCompleteStatusFull();
    }
    // Reads the object again instead of using row - 1, since for row 0 the share is known only
    // after the check.
    if (percLayer_) percLayer_->setPercent(fix_bonus_card::clampedBonus(obj->completeBonus()));
    h->objectChanged();
}
