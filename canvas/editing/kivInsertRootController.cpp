/*
 * Builds the rows of the insert sheet and turns what they hold into an object set. cellForRow
 * creates the text view, whose edits arrive in textViewDidChange and arm a timer; the timer and a
 * layout change both end in reloadCount, which makes the table ask cellForRow for the count row
 * again. The count and insertSet read the same text() and textLayout_, so the number shown after a
 * refresh is the number of objects Insert would make.
 */
#include "canvas/editing/kivInsertRootController.h"

#include "canvas/editing/kivInsertDelegate.h"
#include "canvas/view/CanvasArtwork.h"
#include "core/kivObjectSet.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/Clock.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/views/Label.h"

using platform::Rect;
using namespace platform::ui;

namespace insert_sheet {

constexpr const char* kTextCellID = "CellInsertTextIdentifier";
constexpr const char* kCountCellID = "CellInsertCountIdentifier";
constexpr const char* kLayoutCellID = "CellInsertLayoutIdentifier";
// Images and descriptions are indexed by the layout number, so both arrays must keep the same
// order and length.
constexpr const char* kLayoutImages[] = {"textModeOne.png", "textModeNames.png", "textModeNamesDesc.png",
                                         "textModeSeparated.png"};
constexpr const char* kLayoutDescriptions[] = {"Text insert one object layout", "Text insert Names layout",
                                               "Text insert Names&Desc layout",
                                               "Text insert white line separated layout"};
const platform::gfx::Color kGrey{0.6, 0.6, 0.6, 1};

}  // namespace insert_sheet

kivInsertRootController::kivInsertRootController(std::weak_ptr<kivInsertDelegate> delegate, std::string text)
    : TableViewController(TableViewStyle::Grouped), kivDelegate_(std::move(delegate)), initialText_(std::move(text)) {
    setTitle(platform::localized("Add from text"));
    std::weak_ptr<kivInsertDelegate> host = kivDelegate_;
    // The handler holds the delegate weakly, so pressing Stop after the delegate is gone does
    // nothing.
    navigationItem().setLeftBarButtonItem(BarButtonItem::system(SystemItem::Stop, [host](BarButtonItem&) {
        if (auto h = host.lock()) h->dismisInsertController();
    }));
    navigationItem().setRightBarButtonItem(BarButtonItem::withTitle(
        platform::localized("Insert"), BarItemStyle::Done, [this](BarButtonItem&) { insertSet(); }));
    setPreferredContentSize(kContentSize);
}

// A refresh may still be pending when the sheet goes away; invalidating the timer stops it from
// firing for nothing.
kivInsertRootController::~kivInsertRootController() {
    if (updateDelay_) updateDelay_->invalidate();
}

// Until cellForRow has built the text cell there is no text view, and the text given at
// construction stands in for it.
std::string kivInsertRootController::text() const { return textView_ ? textView_->text() : initialText_; }

int64_t kivInsertRootController::obectCount() const { return kivObjectSet::objectsCountInText(text(), textLayout_); }

void kivInsertRootController::insertSet() {
    // The locked pointer keeps the delegate alive across both calls below.
    auto host = kivDelegate_.lock();
    if (!host) return;
    // Blank text, or text that yields no object, gives a null set; nothing is inserted then, but
    // the sheet still closes.
    if (auto set = kivObjectSet::setFromText(text(), textLayout_)) host->insertSet(set);
    host->dismisInsertController();
}

void kivInsertRootController::textViewDidChange(TextView&) {
    // A waiting timer is moved instead of replaced. With keystrokes at 0 and 0.5 seconds, the
    // refresh comes at 1.2 seconds, not at 0.7.
    if (updateDelay_ && updateDelay_->isValid()) {
        updateDelay_->setFireDate(platform::Clock::now() + kCountDelay);
        return;
    }
    // The timer's callback must not keep the controller alive, so it holds a weak pointer and does
    // nothing once the controller is gone.
    std::weak_ptr<ViewControllerBase> weak = weak_from_this();
    updateDelay_ = platform::Timer::scheduled(kCountDelay, false, [weak](platform::Timer&) {
        if (auto self = std::static_pointer_cast<kivInsertRootController>(weak.lock())) self->updateDelayFire();
    });
}

// Dropping the timer lets the next keystroke schedule a new one; invalidating it first also covers
// a direct call made before the delay has run out.
void kivInsertRootController::updateDelayFire() {
    if (updateDelay_) updateDelay_->invalidate();
    updateDelay_.reset();
    reloadCount();
}

void kivInsertRootController::reloadCount() {
    // Reloads the count row alone, leaving the text view and the layout chooser untouched. Before
    // the view is loaded there is no row to refresh, and cellForRow computes the count when it
    // builds one.
    if (isViewLoaded()) tableView().reloadRows({IndexPath{1, 0}}, RowAnimation::None);
}

void kivInsertRootController::textLayoutChanged(SegmentedControl& control) {
    // The segment index is used unchanged as the layout number handed to kivObjectSet.
    textLayout_ = static_cast<int32_t>(control.selectedSegmentIndex());
    if (descLabel_) descLabel_->setText(layoutDesc());
    reloadCount();
}

std::string kivInsertRootController::layoutDesc() const {
    // Keeps the array index in range: a layout of -1 or 4, for example, gets the first
    // description.
    const int32_t layout = textLayout_ >= 0 && textLayout_ <= 3 ? textLayout_ : 0;
    return platform::localized(insert_sheet::kLayoutDescriptions[layout]);
}

long kivInsertRootController::numberOfRows(TableView&, long section) {
    if (section == 0) return 1;
    if (section == 1) return 2;
    return 0;
}

std::optional<double> kivInsertRootController::heightForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section == 0) return Device::isTablet() ? kTextRowHeightTablet : kTextRowHeightPhone;
    return indexPath.row == 0 ? kCountRowHeight : kLayoutRowHeight;
}

std::shared_ptr<TableViewCell> kivInsertRootController::cellForRow(TableView& table, const IndexPath& indexPath) {
    using namespace insert_sheet;
    if (indexPath.section == 0) {
        // The initial text is set once, when the cell is first made. Later requests return the
        // same cell, so typed text is not overwritten.
        if (!textCell_) {
            textCell_ = std::make_shared<TableViewCell>(CellStyle::Default, kTextCellID);
            textCell_->setSelectionStyle(CellSelectionStyle::None);
            // Sized as the table will show it, so the text view's margins hold from the start.
            textCell_->setFrame(Rect{0, 0, table.bounds().width, *heightForRow(table, indexPath)});
            const Rect b = textCell_->contentView().bounds();
            // Leaves 2 points at the left and right and 5 at the top and bottom: content of 320 by
            // 265 gives a text view of 316 by 255. The flexible mask then keeps these margins when
            // the cell is resized.
            textView_ = std::make_shared<TextView>(Rect{b.x + 2, b.y + 5, b.width - 4, b.height - 10});
            textView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
            textView_->setBackgroundColor(platform::gfx::Color::clear());
            // shared_from_this needs the controller to be owned by a shared_ptr by the time this
            // row is built.
            textView_->setTextDelegate(std::weak_ptr<TextViewDelegate>(
                std::static_pointer_cast<kivInsertRootController>(shared_from_this())));
            textView_->setTag(kTextViewTag);
            textView_->setFont(platform::gfx::Font::systemFont(15));
            textView_->setText(initialText_);
            textCell_->contentView().addSubview(textView_);
        }
        return textCell_;
    }
    if (indexPath.row == 0) {
        auto cell = table.dequeueReusableCell(kCountCellID);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Value1, kCountCellID);
        cell->setSelectionStyle(CellSelectionStyle::None);
        cell->textLabel().setText(platform::localized("Objects to add"));
        // The count is worked out from the whole text each time the row is built; nothing is
        // cached.
        if (auto* value = cell->detailTextLabel()) value->setText(std::to_string(obectCount()));
        return cell;
    }
    auto cell = table.dequeueReusableCell(kLayoutCellID);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, kLayoutCellID);
        cell->setSelectionStyle(CellSelectionStyle::None);
        // The frame must be set before the content width is read below, since both subviews are
        // sized from it. Content 320 wide gives w = 300, a margin of 10 on each side.
        cell->setFrame(Rect{0, 0, table.bounds().width, kLayoutRowHeight});
        const double w = cell->contentView().bounds().width - 20;
        auto control = std::make_shared<SegmentedControl>(std::vector<std::string>{}, Rect{10, 10, w, 35});
        for (long i = 0; i < 4; ++i) {
            if (auto image = canvasArtwork(kLayoutImages[i])) {
                control->insertSegment(*image, i);
            } else {
                // Without its image a segment shows its position counted from one, so index 0
                // reads "1" and the indices still match the layouts.
                control->insertSegment(std::to_string(i + 1), i);
            }
        }
        control->setTag(kLayoutControlTag);
        control->setTintColor(kGrey);
        control->setAutoresizingMask(FlexibleWidth);
        cell->contentView().addSubview(control);
        auto label = std::make_shared<Label>(Rect{10, 43, w, 55});
        label->setBackgroundColor(platform::gfx::Color::clear());
        label->setTextColor(kGrey);
        label->setFont(platform::gfx::Font::systemFont(13));
        label->setNumberOfLines(3);
        label->setTag(kDescriptionTag);
        label->setAutoresizingMask(FlexibleWidth);
        cell->contentView().addSubview(label);
    }
    // A reused cell gives its label back by its tag.
    descLabel_.reset();
    if (auto* label = dynamic_cast<Label*>(cell->contentView().viewWithTag(kDescriptionTag)))
        descLabel_ = std::static_pointer_cast<Label>(label->shared_from_this());
    if (auto* control = dynamic_cast<SegmentedControl*>(cell->contentView().viewWithTag(kLayoutControlTag))) {
        // A reused cell still has the handler from its last pass; without the removal, handlers
        // would pile up and one tap would run textLayoutChanged several times. The selection is
        // restored while the handler is detached, so setting it cannot trigger a count reload from
        // inside cellForRow.
        control->removeTarget(this, ControlEventValueChanged);
        control->setSelectedSegmentIndex(textLayout_);
        control->addTarget(
            this, [this](Control& c) { textLayoutChanged(static_cast<SegmentedControl&>(c)); }, ControlEventValueChanged);
    }
    // Set for new and reused cells alike, because a reused label may still show the description of
    // an earlier layout.
    if (descLabel_) descLabel_->setText(layoutDesc());
    return cell;
}
