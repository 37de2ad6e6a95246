/*
 * Runs the print panel from look-up to answer. show() starts the look-up and puts the panel on
 * screen; found() stores the queues, picks one and enables Print; the table is then redrawn from
 * destinations_, chosen_ and copies_, which choose() and setCopies() change. Print, Cancel, a tap
 * outside and having no place to show the panel all end in finish(), where finished_ lets only the
 * first one through. Callbacks hold the panel weakly, so an answer or a tap that comes after it is
 * gone does nothing.
 */
#include "platform/services/print/PrintPanelController.h"

#include <algorithm>

#include "platform/foundation/runtime/OffMainThread.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controls/Stepper.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"

namespace platform::services {
namespace {

// The texts are passed through localized() where they are shown; the names ending in Cell are
// reuse identifiers and are not shown.
constexpr const char* kTitle = "Print";
constexpr const char* kPrint = "Print";
constexpr const char* kPrinterHeader = "Printer";
constexpr const char* kCopiesHeader = "Copies";
constexpr const char* kLookingUp = "Looking for printers…";
constexpr const char* kNoPrinter = "No printer is set up";
constexpr const char* kNoPrinterFooter = "Print saves the PDF in the Documents folder instead.";
constexpr const char* kOneCopy = "1 copy";
constexpr const char* kCopies = "%li copies";
constexpr const char* kPrinterCell = "PrintPanelPrinterCell";
constexpr const char* kNoteCell = "PrintPanelNoteCell";
constexpr const char* kCopiesCell = "PrintPanelCopiesCell";
constexpr Size kContentSize{400, 380};

// The style counts only when a cell is created, so an identifier must keep to one style. A reused
// cell may still hold its earlier content, so the caller sets again whatever can differ.
std::shared_ptr<ui::TableViewCell> reuse(ui::TableView& table, const char* id, ui::CellStyle style) {
    auto cell = table.dequeueReusableCell(id);
    if (!cell) cell = std::make_shared<ui::TableViewCell>(style, id);
    return cell;
}

// The top-most screen of the key window: what a sheet goes over.
ui::ViewController* topScreen() {
    auto window = ui::Application::shared().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    auto* host = dynamic_cast<ui::ViewController*>(root.get());
    if (host == nullptr) return nullptr;
    // Presentations are looked for at the root ancestor, so the climb is repeated for each
    // presented screen until one presents nothing.
    host = host->rootAncestor();
    while (auto presented = host->presentedViewController()) host = presented->rootAncestor();
    return host;
}

}  // namespace

PrintPanelController::PrintPanelController(std::shared_ptr<PrintDestinations> source, Finish finish)
    : TableViewController(ui::TableViewStyle::Grouped), source_(std::move(source)), finish_(std::move(finish)) {
    setTitle(localized(kTitle));
    setPreferredContentSize(kContentSize);
}

PrintPanelController::~PrintPanelController() = default;

void PrintPanelController::viewDidLoad() {
    TableViewController::viewDidLoad();
    // The panel owns its buttons, and a strong pointer in their handlers would form a cycle that
    // keeps the panel alive.
    std::weak_ptr<PrintPanelController> weak = std::static_pointer_cast<PrintPanelController>(shared_from_this());
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::system(ui::SystemItem::Cancel, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->cancel();
    }));
    printItem_ = ui::BarButtonItem::withTitle(localized(kPrint), ui::BarItemStyle::Done, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->print();
    });
    // The view may load before or after the look-up answers. If after, found() had no button to
    // enable, and this line gives it the right state.
    printItem_->setEnabled(!lookingUp_);
    navigationItem().setRightBarButtonItem(printItem_);
}

void PrintPanelController::show(const std::shared_ptr<ui::BarButtonItem>& item) {
    auto self = std::static_pointer_cast<PrintPanelController>(shared_from_this());
    auto navigation = std::make_shared<ui::NavigationController>(self);
    navigation->setPreferredContentSize(kContentSize);
    navigation_ = navigation;
    // Sets lookingUp_ before the panel is presented, so that it opens with the looking-up note and
    // with Print disabled.
    lookUp();
    if (ui::Device::isTablet()) {
        auto popover = ui::PopoverController::create(navigation);
        popover->setPopoverContentSize(kContentSize);
        std::weak_ptr<PrintPanelController> weak = self;
        // A tap outside is a cancel.
        popover->didDismiss = [weak](ui::PopoverController&) {
            if (auto panel = weak.lock()) panel->finish(std::nullopt);
        };
        popover_ = popover;
        // An item without a view on screen gives the popover nothing to point at; it then points
        // at a 1 by 1 rectangle in the middle of the top-most screen.
        if (item && item->shownView()) {
            popover->presentFromBarButtonItem(*item, ui::ArrowAny, true);
            return;
        }
        if (auto* host = topScreen()) {
            const Rect b = host->view()->bounds();
            popover->presentFromRect({b.midX(), b.midY(), 1, 1}, host->view().get(), ui::ArrowAny, true);
            return;
        }
    } else if (auto* host = topScreen()) {
        navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
        host->presentViewController(navigation, true);
        return;
    }
    // Nowhere to show it: nothing is printed.
    finish(std::nullopt);
}

void PrintPanelController::lookUp() {
    lookingUp_ = true;
    std::weak_ptr<PrintPanelController> weak = std::static_pointer_cast<PrintPanelController>(shared_from_this());
    // The worker gets its own reference to the source and never touches the panel, which may be
    // destroyed while the service is still answering. A null source counts as having no queues.
    auto source = source_;
    runOffMainThread([source] { return source ? source->destinations() : std::vector<PrintDestination>{}; },
                     [weak](std::vector<PrintDestination> found) {
                         if (auto self = weak.lock()) self->found(std::move(found));
                     });
}

void PrintPanelController::found(std::vector<PrintDestination> destinations) {
    lookingUp_ = false;
    destinations_ = std::move(destinations);
    chosen_.reset();
    if (!destinations_.empty()) {
        auto preferred = std::find_if(destinations_.begin(), destinations_.end(),
                                      [](const PrintDestination& d) { return d.isDefault; });
        // With three queues and the third marked as default, chosen_ becomes 2; with none marked
        // it becomes 0. An empty list leaves it unset, which print() passes on as no destination.
        chosen_ = preferred != destinations_.end() ? static_cast<std::size_t>(preferred - destinations_.begin()) : 0;
    }
    if (printItem_) printItem_->setEnabled(true);
    reload();
}

void PrintPanelController::reload() {
    if (isViewLoaded()) tableView().reloadData();
}

void PrintPanelController::choose(std::size_t index) {
    // Keeps chosen_ a valid index, as print() uses it without a check. With no queues every index
    // is refused.
    if (index >= destinations_.size()) return;
    chosen_ = index;
    reload();
}

void PrintPanelController::setCopies(int copies) {
    // The limits hold for callers as well as for the stepper: 0 becomes 1 and 150 becomes 99. The
    // stepper is written only when it differs, so a change that came from it is not sent back.
    copies_ = std::clamp(copies, 1, kMaxCopies);
    if (stepper_ && static_cast<int>(stepper_->value()) != copies_) stepper_->setValue(copies_);
    if (isViewLoaded()) tableView().reloadRows({ui::IndexPath{kCopiesSection, 0}}, ui::RowAnimation::None);
}

void PrintPanelController::print() {
    // Until the look-up has answered, an unset chosen_ does not yet mean that there is no printer,
    // so a call from code is ignored just as the disabled button is.
    if (lookingUp_ || finished_) return;
    Choice choice;
    if (chosen_) choice.destination = destinations_[*chosen_].name;
    choice.copies = copies_;
    finish(choice);
}

void PrintPanelController::cancel() { finish(std::nullopt); }

void PrintPanelController::finish(const std::optional<Choice>& choice) {
    if (finished_) return;
    // Set before anything is closed, so that a call to finish() from within the closing returns at
    // once.
    finished_ = true;
    // Closing can release the last owner of the panel, yet its members are still used below.
    auto keep = shared_from_this();
    if (auto popover = popover_.lock(); popover && popover->isPopoverVisible()) {
        // This dismissal is already being answered; the handler is for those that start outside
        // the panel.
        popover->didDismiss = nullptr;
        popover->dismiss(true);
    } else if (auto navigation = navigation_.lock(); navigation && navigation->presentingViewController()) {
        navigation->dismissViewController(true);
    }
    // Moved out of the member, so the callback and whatever it captured are released once it has
    // run.
    if (auto done = std::move(finish_)) done(choice);
}

// ---- table ----

long PrintPanelController::numberOfSections(ui::TableView&) { return destinations_.empty() ? 1 : 2; }

long PrintPanelController::numberOfRows(ui::TableView&, long section) {
    if (section == kCopiesSection) return 1;
    // The one row without queues is the note: looking up, or no printer.
    return destinations_.empty() ? 1 : static_cast<long>(destinations_.size());
}

std::optional<std::string> PrintPanelController::titleForHeader(ui::TableView&, long section) {
    return localized(section == kCopiesSection ? kCopiesHeader : kPrinterHeader);
}

std::optional<std::string> PrintPanelController::titleForFooter(ui::TableView&, long section) {
    // The footer waits for the look-up, since an empty list before that says nothing about the
    // printers.
    if (section == kPrinterSection && !lookingUp_ && destinations_.empty()) return localized(kNoPrinterFooter);
    return std::nullopt;
}

std::shared_ptr<ui::TableViewCell> PrintPanelController::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section == kCopiesSection) {
        auto cell = reuse(table, kCopiesCell, ui::CellStyle::Default);
        cell->setSelectionStyle(ui::CellSelectionStyle::None);
        // Made once and kept across reloads: setCopies() reloads this row on each change, and a
        // new stepper each time would replace the one the user is pressing.
        if (!stepper_) {
            stepper_ = std::make_shared<ui::Stepper>();
            stepper_->setMinimumValue(1);
            stepper_->setMaximumValue(kMaxCopies);
            stepper_->setValue(copies_);
            std::weak_ptr<PrintPanelController> weak = std::static_pointer_cast<PrintPanelController>(shared_from_this());
            stepper_->addTarget(this, [weak](ui::Control& c) {
                if (auto self = weak.lock()) self->setCopies(static_cast<int>(static_cast<ui::Stepper&>(c).value()));
            }, ui::ControlEventValueChanged);
        }
        cell->setAccessoryView(stepper_);
        // The cast matches %li, which takes a long.
        cell->textLabel().setText(copies_ == 1 ? localized(kOneCopy) : format(localized(kCopies), static_cast<long>(copies_)));
        return cell;
    }
    if (destinations_.empty()) {
        auto cell = reuse(table, kNoteCell, ui::CellStyle::Default);
        cell->setSelectionStyle(ui::CellSelectionStyle::None);
        cell->textLabel().setText(localized(lookingUp_ ? kLookingUp : kNoPrinter));
        cell->textLabel().setTextColor(gfx::Color::rgba(0.56, 0.56, 0.58));
        return cell;
    }
    auto cell = reuse(table, kPrinterCell, ui::CellStyle::Subtitle);
    const auto& d = destinations_[static_cast<std::size_t>(indexPath.row)];
    cell->textLabel().setText(d.name);
    if (auto* detail = cell->detailTextLabel()) detail->setText(d.description);
    // Both cases are set because a reused cell may still carry the checkmark of another row. An
    // unset chosen_ equals no row.
    cell->setAccessoryType(chosen_ == static_cast<std::size_t>(indexPath.row) ? ui::AccessoryType::Checkmark
                                                                               : ui::AccessoryType::None);
    return cell;
}

void PrintPanelController::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    // The note row and the copies row are not choices; a tap there is only deselected.
    if (indexPath.section == kPrinterSection && !destinations_.empty()) choose(static_cast<std::size_t>(indexPath.row));
}

}  // namespace platform::services
