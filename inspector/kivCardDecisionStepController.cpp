/*
 * Runs a grouped table in which section 0 sets how many options a decision has and each later
 * section edits the text of one option. Cells are built once and refilled on every request; each
 * refill records in editors_ which text view stands for which option, and textViewDidChange relies
 * on that record to find where typed text belongs. A count change tells the host directly, while
 * typing goes through a single postponed timer, updateDelay_, which viewWillDisappear flushes.
 * Handlers fetch the object again through the weak host, but the count is cached in altCount_,
 * because the table's section number is computed from it.
 */
#include "inspector/kivCardDecisionStepController.h"

#include "core/kivObject.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/Clock.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/views/Label.h"

using platform::Rect;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace decision_card {

constexpr const char* kCountCell = "DecisionContCellCount";
constexpr const char* kOptionCell = "DecisionContCellOption";
constexpr double kCountRowHeight = 73;
constexpr double kOptionRowHeight = 60;
constexpr double kFontSize = 18;

using OptString = std::optional<std::string>;

// The default branch stands for option 3, the fourth text, and setOptionText maps the numbers in
// the same way. The two switches must stay in step, or an editor would show one text and write
// another.
OptString optionText(kivObject& obj, int option) {
    switch (option) {
        case 0: return obj.stringA();
        case 1: return obj.stringB();
        case 2: return obj.stringC();
        default: return obj.stringD();
    }
}

void setOptionText(kivObject& obj, int option, const std::string& text) {
    switch (option) {
        case 0: obj.setStringA(text); break;
        case 1: obj.setStringB(text); break;
        case 2: obj.setStringC(text); break;
        default: obj.setStringD(text); break;
    }
}

// A recycled cell comes back with the subviews of its earlier use, a new one without any, so
// callers look for their tagged subviews before adding them. A table that has no width yet gives a
// cell 320 wide, so that the subviews sized from it start with a usable width.
std::shared_ptr<TableViewCell> reusableCell(TableView& tableView, const char* identifier, double height) {
    if (auto cell = tableView.dequeueReusableCell(identifier)) return cell;
    auto cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, identifier);
    const double w = tableView.bounds().width > 0 ? tableView.bounds().width : 320;
    cell->setFrame(Rect{0, 0, w, height});
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    return cell;
}

}  // namespace decision_card

kivCardDecisionStepController::kivCardDecisionStepController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (obj) setTitle(platform::localized("Decision options"));
    // A popover in landscape is too low for four editors and a keyboard: ask for a sheet.
    if (h && platform::ui::Device::isTablet() && !platform::ui::Device::isPortrait()) h->needModalCard(false, 2);
    // Without an object the count stays 2, so numberOfSections answers 3: the count row and two
    // option rows.
    altCount_ = 2;
    if (obj) altCount_ = static_cast<int64_t>(obj->altCount());
}

// A notice still pending here is discarded, not sent; sending it is the job of viewWillDisappear,
// while the page is still alive.
kivCardDecisionStepController::~kivCardDecisionStepController() {
    if (updateDelay_) updateDelay_->invalidate();
}

// The pointer is borrowed: editors_ keeps the ownership, and a later refill may give the view to
// another option. Null means an option outside 0 to 3 or one whose row has not been filled with an
// object present.
platform::ui::TextView* kivCardDecisionStepController::editor(int option) const {
    if (option < 0 || option > 3) return nullptr;
    return editors_[static_cast<std::size_t>(option)].get();
}

std::optional<double> kivCardDecisionStepController::heightForRow(TableView&, const IndexPath& indexPath) {
    return indexPath.section == 0 ? decision_card::kCountRowHeight : decision_card::kOptionRowHeight;
}

// Option numbers start at 0 but their sections start at 1, so section 1 is option 0 (A) and
// section 3 is option 2 (C).
std::shared_ptr<TableViewCell> kivCardDecisionStepController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section == 0) return countCell(tableView);
    return optionCell(tableView, static_cast<int>(indexPath.section - 1));
}

std::shared_ptr<TableViewCell> kivCardDecisionStepController::countCell(TableView& tableView) {
    auto cell = decision_card::reusableCell(tableView, decision_card::kCountCell, decision_card::kCountRowHeight);
    auto& content = cell->contentView();
    // The tag tells a recycled cell, which already has its caption and control, from a new one
    // that must be furnished first.
    auto* segments = dynamic_cast<platform::ui::SegmentedControl*>(content.viewWithTag(kSegmentsTag));
    if (!segments) {
        const double w = content.bounds().width;
        auto label = std::make_shared<platform::ui::Label>(Rect{10, 5, w - 20, 25});
        label->setTag(kCaptionTag);
        label->setText(platform::localized("Number of options"));
        label->setFont(platform::gfx::Font::boldSystemFont(decision_card::kFontSize));
        label->setBackgroundColor(platform::gfx::Color::clear());
        label->setAutoresizingMask(platform::ui::FlexibleWidth);
        content.addSubview(label);
        auto control = std::make_shared<platform::ui::SegmentedControl>(std::vector<std::string>{"2", "3", "4"},
                                                                        Rect{10, 30, w - 20, 35});
        control->setTag(kSegmentsTag);
        control->setAutoresizingMask(platform::ui::FlexibleWidth);
        content.addSubview(control);
        segments = control.get();
    }
    // Each refill adds a target below, so the earlier ones go first; otherwise one tap on a
    // recycled control would run selectionChanged several times.
    segments->removeTarget(nullptr, platform::ui::ControlEventValueChanged);
    auto h = kivDelegate();
    // The segments stand for 2, 3 and 4 options, so the index is the count less 2: a count of 3
    // selects segment 1. selectionChanged does the reverse.
    if (h && h->object()) segments->setSelectedSegmentIndex(static_cast<long>(altCount_ - 2));
    // The control sits inside this page's own table, so a strong reference in its handler would
    // keep the page alive through its own views.
    std::weak_ptr<kivCardDecisionStepController> weak =
        std::static_pointer_cast<kivCardDecisionStepController>(shared_from_this());
    segments->addTarget(
        this,
        [weak](platform::ui::Control& c) {
            if (auto self = weak.lock())
                self->selectionChanged(static_cast<platform::ui::SegmentedControl&>(c).selectedSegmentIndex());
        },
        platform::ui::ControlEventValueChanged);
    return cell;
}

std::shared_ptr<TableViewCell> kivCardDecisionStepController::optionCell(TableView& tableView, int option) {
    auto cell = decision_card::reusableCell(tableView, decision_card::kOptionCell, decision_card::kOptionRowHeight);
    auto& content = cell->contentView();
    std::shared_ptr<platform::ui::TextView> view;
    // The subviews are searched by hand because editors_ needs a shared pointer to the text view,
    // not a bare one.
    for (const auto& sub : content.subviews())
        if (sub->tag() == kEditorTag) view = std::dynamic_pointer_cast<platform::ui::TextView>(sub);
    if (!view) {
        const Rect b = content.bounds();
        view = std::make_shared<platform::ui::TextView>(Rect{2, 4, b.width - 4, b.height - 8});
        view->setTag(kEditorTag);
        view->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        view->setBackgroundColor(platform::gfx::Color::clear());
        // The delegate is passed as a weak pointer because the page owns the view through
        // editors_; a strong one would close a cycle.
        view->setTextDelegate(std::weak_ptr<platform::ui::TextViewDelegate>(
            std::static_pointer_cast<kivCardDecisionStepController>(shared_from_this())));
        content.addSubview(view);
    }
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (obj) {
        view->setText(decision_card::optionText(*obj, option).value_or(""));
        view->setFont(platform::gfx::Font::boldSystemFont(decision_card::kFontSize));
        // A recycled view may still be recorded for its former option. If it served option 1 and
        // now fills option 2, slot 1 must be emptied first: textViewDidChange searches from 0
        // upwards and would otherwise write the typed text into option 1.
        for (auto& e : editors_)
            if (e == view) e.reset();
        editors_[static_cast<std::size_t>(option)] = view;
    }
    return cell;
}

// ---- changes ----

void kivCardDecisionStepController::selectionChanged(long segment) {
    // A negative index means that no segment is selected; let through, -1 would become a count of
    // 1.
    if (segment < 0) return;
    altCount_ = segment + 2;
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (obj) {
        obj->setAltCount(static_cast<uint64_t>(altCount_));
        obj->setIsNeedSave(true);
        // Typed text is already in the object, so the objectChanged call below covers it and the
        // pending notice would only repeat it.
        dropTimer();
        h->objectChanged();
    }
    // The number of sections follows altCount_, so the table must ask for everything again; going
    // from 2 to 4 adds two editor rows.
    if (isViewLoaded()) tableView().reloadData();
}

// The sender is matched by address against editors_, so a view no longer recorded for an option
// changes nothing. The text reaches the object with each change; only the notice to the host is
// delayed.
void kivCardDecisionStepController::textViewDidChange(platform::ui::TextView& view) {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj) return;
    for (int i = 0; i < 4; ++i) {
        if (editors_[static_cast<std::size_t>(i)].get() != &view) continue;
        decision_card::setOptionText(*obj, i, view.text());
        obj->setIsNeedSave(true);
        updateEditedObject();
        return;
    }
}

// A running timer is moved, not joined by a second one. With keystrokes at 0, 0.5 and 1.0 s the
// host hears once, at 1.7 s.
void kivCardDecisionStepController::updateEditedObject() {
    if (updateDelay_ && updateDelay_->isValid()) {
        updateDelay_->setFireDate(platform::Clock::now() + kUpdateDelay);
        return;
    }
    std::weak_ptr<kivCardDecisionStepController> weak =
        std::static_pointer_cast<kivCardDecisionStepController>(shared_from_this());
    updateDelay_ = platform::Timer::scheduled(kUpdateDelay, false, [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->updateDelayFire();
    });
    updateDelay_->setUsesModel(true);
}

// The timer is cleared before the host is told, so if the host's reaction takes this page off
// screen, viewWillDisappear finds nothing pending and does not notify again.
void kivCardDecisionStepController::updateDelayFire() {
    dropTimer();
    if (auto h = kivDelegate()) h->objectChanged();
}

// The reset matters as much as the invalidation, because viewWillDisappear takes any timer still
// held as an unsent notice.
void kivCardDecisionStepController::dropTimer() {
    if (updateDelay_) updateDelay_->invalidate();
    updateDelay_.reset();
}

void kivCardDecisionStepController::viewWillDisappear(bool animated) {
    if (updateDelay_) updateDelayFire();
    TableViewController::viewWillDisappear(animated);
}

// Options whose row was never filled have no editor and keep the text they have in the object. The
// page is popped even when there is no object to write to.
void kivCardDecisionStepController::saveEdited() {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (obj) {
        obj->setAltCount(static_cast<uint64_t>(altCount_));
        for (int i = 0; i < 4; ++i)
            if (auto& e = editors_[static_cast<std::size_t>(i)]) decision_card::setOptionText(*obj, i, e->text());
        obj->setIsNeedSave(true);
        h->objectChanged();
    }
    if (auto* nav = navigationController()) nav->popViewController(true);
}

// Only leaves the page: the count and texts that the handlers have already written stay in the
// object.
void kivCardDecisionStepController::cancelEdited() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}
