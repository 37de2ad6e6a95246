// The project-analysis marks on the canvas: a button over each object without a usable
// estimate, each object that needs a buffer after it and each link that needs a buffer in it.
//
// Rules that hold:
// - tocButtons and tocButtonObjects are parallel: the button at index i belongs to the item
//   at index i; one object may own two buttons (estimate first, then buffer).
// - The buttons are rebuilt from the model's marks only (at creation, on reset, after an
//   analysis); single ones leave when their mark is handled or their item leaves the diagram.
// - They show in view mode only, placed afresh each time view mode is entered, and fade out
//   while the screen animates a drill-down or roll-up.
#include <algorithm>

#include "canvas/view/CanvasArtwork.h"
#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Animations.h"
#include "scheduling/screens/kivDiagTOCWarnController.h"

using platform::Rect;
using namespace platform::ui;

namespace toc_marks {

constexpr double kHalf = kivDiagView::kTOCButtonSize / 2;
constexpr double kFadeInDuration = 0.3;
// Stage of the card that shows the time estimate page.
constexpr int32_t kStageEstimate = 3;
// Hint modes: project buffer on a link, feeding buffer on a link, buffer after an object.
constexpr int64_t kHintProjectLink = 0;
constexpr int64_t kHintSupplyLink = 1;
constexpr int64_t kHintObject = 2;

const void* itemOf(const HintedElement& e) {
    return std::visit([](const auto& p) -> const void* { return p.get(); }, e);
}

}  // namespace toc_marks

std::shared_ptr<Button> kivDiagView::makeTOCButton(int tag, const HintedElement& item) {
    const bool estimate = tag == kTOCWarnETTag;
    auto button = Button::create(ButtonType::Custom, Rect{0, 0, kTOCButtonSize, kTOCButtonSize});
    button->setTag(tag);
    button->setBackgroundImage(canvasArtwork(estimate ? "tocWarnET.png" : "tocWarnBuff.png"), ControlStateNormal);
    button->setBackgroundImage(canvasArtwork(estimate ? "tocWarnETOn.png" : "tocWarnBuffOn.png"), ControlStateHighlighted);
    button->addTarget(
        this,
        [this, estimate](Control& c) {
            auto& b = static_cast<Button&>(c);
            if (estimate) {
                doTOCWarnET(b);
            } else {
                openTOCWarnBuff(b);
            }
        },
        ControlEventTouchUpInside);
    if (const auto* obj = std::get_if<std::shared_ptr<kivObject>>(&item)) {
        adjustTOCButtonForObject(*button, **obj);
    } else if (const auto* link = std::get_if<std::shared_ptr<kivLink>>(&item)) {
        adjustTOCButtonForLink(*button, **link);
    }
    addSubview(button);
    tocButtons_.push_back(button);
    tocButtonObjects_.push_back(item);
    return button;
}

void kivDiagView::setupTOCButtons() {
    clearTOCButtons();
    if (!diagramm_) return;
    for (const auto& obj : diagramm_->kivObjects()) {
        if (obj->isTOCNoETWarn()) makeTOCButton(kTOCWarnETTag, obj);
        if (obj->isTOCNeedBuffer()) makeTOCButton(kTOCWarnBuffTag, obj);
    }
    for (const auto& link : diagramm_->kivLinks()) {
        if (link->isTOCNeedBuffer()) makeTOCButton(kTOCWarnLinkBuffTag, link);
    }
}

void kivDiagView::updateTOCState() { setupTOCButtons(); }

void kivDiagView::clearTOCButtons() {
    for (const auto& b : tocButtons_) b->removeFromSuperview();
    tocButtons_.clear();
    tocButtonObjects_.clear();
}

void kivDiagView::showTOCButtons(bool show) {
    if (show) adjustTOCButtons();
    for (const auto& b : tocButtons_) b->setHidden(!show);
}

void kivDiagView::adjustTOCButtons() {
    for (std::size_t i = 0; i < tocButtons_.size(); ++i) {
        const auto& item = tocButtonObjects_[i];
        if (const auto* obj = std::get_if<std::shared_ptr<kivObject>>(&item)) {
            adjustTOCButtonForObject(*tocButtons_[i], **obj);
        } else if (const auto* link = std::get_if<std::shared_ptr<kivLink>>(&item)) {
            adjustTOCButtonForLink(*tocButtons_[i], **link);
        }
    }
}

void kivDiagView::adjustTOCButtonForObject(Button& button, const kivObject& obj) {
    const Rect r = obj.rect();
    using toc_marks::kHalf;
    if (button.tag() == kTOCWarnETTag) {
        button.setFrame(Rect{r.x + r.width - kHalf, r.y + r.height - kHalf, kTOCButtonSize, kTOCButtonSize});
    } else if (button.tag() == kTOCWarnBuffTag) {
        button.setFrame(Rect{r.x + r.width - kHalf, r.y + r.height / 2 - kHalf, kTOCButtonSize, kTOCButtonSize});
    }
}

void kivDiagView::adjustTOCButtonForLink(Button& button, const kivLink& link) {
    if (button.tag() != kTOCWarnLinkBuffTag) return;
    const platform::Point m = link.middlePoint();
    button.setFrame(Rect{m.x - toc_marks::kHalf, m.y - toc_marks::kHalf, kTOCButtonSize, kTOCButtonSize});
}

void kivDiagView::removeTOCButton(const Button* button) {
    auto it = std::find_if(tocButtons_.begin(), tocButtons_.end(), [button](const auto& b) { return b.get() == button; });
    if (it == tocButtons_.end()) return;
    const auto index = it - tocButtons_.begin();
    (*it)->removeFromSuperview();
    tocButtons_.erase(it);
    tocButtonObjects_.erase(tocButtonObjects_.begin() + index);
}

void kivDiagView::removeTOCButtonForObject(const std::shared_ptr<kivObject>& obj) {
    if (obj) removeTOCButtonForObject(HintedElement{obj});
}

void kivDiagView::removeTOCButtonForObject(const HintedElement& element) {
    const void* item = toc_marks::itemOf(element);
    if (item == nullptr) return;
    for (std::size_t i = 0; i < tocButtonObjects_.size(); ++i) {
        if (toc_marks::itemOf(tocButtonObjects_[i]) != item) continue;
        removeTOCButton(tocButtons_[i].get());
        return;
    }
}

void kivDiagView::doTOCWarnET(Button& button) {
    auto it = std::find_if(tocButtons_.begin(), tocButtons_.end(), [&](const auto& b) { return b.get() == &button; });
    if (it == tocButtons_.end()) return;
    const auto* obj = std::get_if<std::shared_ptr<kivObject>>(&tocButtonObjects_[it - tocButtons_.begin()]);
    if (obj == nullptr || !*obj) return;
    auto o = *obj;
    editedObject_ = o;
    openObjectStage(toc_marks::kStageEstimate);
    // The mark stays gone until the next analysis, estimate or not.
    o->setIsTOCNoETWarn(false);
    o->setIsNeedSave(true);
    removeTOCButton(&button);
}

void kivDiagView::openTOCWarnBuff(Button& button) {
    auto it = std::find_if(tocButtons_.begin(), tocButtons_.end(), [&](const auto& b) { return b.get() == &button; });
    if (it == tocButtons_.end()) return;
    const HintedElement item = tocButtonObjects_[it - tocButtons_.begin()];
    int64_t mode = toc_marks::kHintProjectLink;
    if (std::holds_alternative<std::shared_ptr<kivObject>>(item)) {
        mode = toc_marks::kHintObject;
    } else if (const auto* link = std::get_if<std::shared_ptr<kivLink>>(&item)) {
        auto from = *link ? (*link)->from() : nullptr;
        mode = (!from || from->isTOCCriticalPath()) ? toc_marks::kHintProjectLink : toc_marks::kHintSupplyLink;
    }
    if (Device::isTablet()) {
        auto self = std::static_pointer_cast<kivDiagView>(shared_from_this());
        auto hint = std::make_shared<kivDiagTOCWarnController>(item, mode, self);
        presentInPopover(hint, hint->preferredContentSize(), button.frame(), ArrowUp | ArrowLeft | ArrowRight);
    } else if (delegate_ != nullptr) {
        delegate_->showTOCBuffWarnViewFor(item, mode);
    }
}

void kivDiagView::dismissHint() {
    becomeFirstResponder();
    if (Device::isTablet()) closePresentPopover();
}

void kivDiagView::gloabalAnimationWillStart() {
    for (const auto& b : tocButtons_) b->setAlpha(0);
}

void kivDiagView::gloabalAnimationDidEnd() {
    if (tocButtons_.empty()) return;
    auto buttons = tocButtons_;
    Animations::animate(toc_marks::kFadeInDuration, [buttons] {
        for (const auto& b : buttons) b->setAlpha(1);
    });
}
