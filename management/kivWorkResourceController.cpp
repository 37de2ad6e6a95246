/*
 * Runs the card of one work resource: its rows are derived from the entry, and edits are written
 * straight back to it. Selecting a row can lead to contacts, assignments, the colour picker,
 * calendars or a calendar exception, and those screens report back through delegate calls or
 * callbacks. Screens opened through present() share one popover on a tablet and are pushed or
 * presented modally on a phone. Exceptions come first in their section and, while editing, three
 * add rows follow them; row counts, selection and commits all rely on that order.
 */
#include "management/kivWorkResourceController.h"

#include <cmath>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "core/screens/AppServices.h"
#include "core/screens/RootScreen.h"
#include "management/RegistryCardController_impl.h"
#include "management/kivAnnualExceptionController.h"
#include "management/kivCalendarController.h"
#include "management/kivCalendarsListController.h"
#include "management/kivDayExceptionController.h"
#include "management/kivPeriodExceptionController.h"
#include "navigation/kivListController.h"
#include "navigation/kivListItem.h"
#include "objects/kivColorDelegate.h"
#include "objects/screens/kivColorSampleLayer.h"
#include "objects/screens/kivColorSelectionController.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/files/Opener.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/services/contacts/ContactPicker.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Label.h"
#include "scheduling/calendars/kivCalendar.h"
#include "scheduling/calendars/kivCalendarException.h"

// Instantiated in this unit because the _impl header of the base template is included here.
template class RegistryCardController<kivWorkResourceController, kivWorkResource, kivWorkResourceIconView>;

namespace work_resource_card {
constexpr const char* kNameId = "WorkResourceNameCell";
constexpr const char* kNameEditId = "WorkResourceNameEditCell";
constexpr const char* kPlainId = "WorkResourcePlainCell";
constexpr const char* kValueId = "WorkResourceValueCell";
constexpr const char* kTextId = "WorkResourceTextCell";
constexpr const char* kTextEditId = "WorkResourceTextEditCell";
constexpr const char* kColorId = "WorkResourceColorCell";
constexpr int kSampleTag = 60, kColorNameTag = 61;
constexpr const char* kNoColor = "No color";
// Runs parallel to kActionTypes: add row k shows kActions[k] and creates kActionTypes[k], so row 0
// creates type 3 and row 2 type 1. Both arrays must keep the same order and length, and the
// literal 3 in the row count and bounds checks is that length.
constexpr const char* kActions[] = {"Add annual day exception", "Add non working period", "Add day exception"};
constexpr int32_t kActionTypes[] = {3, 2, 1};
constexpr const char* kContactNotFound = "The linked contact is no longer in the contacts folder %@.";
constexpr const char* kContactNotOpened = "The contact card was not opened: %@";

// A reused cell cleared of what another row set on it.
std::shared_ptr<TableViewCell> reuse(TableView& table, const char* id, CellStyle style) {
    auto cell = registry_card::reuse(table, id, style);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    cell->setAccessoryType(AccessoryType::None);
    cell->setEditingAccessoryType(AccessoryType::None);
    // The calendar row puts an icon on a kind of cell it shares with the assignments and exception
    // rows; without this line a recycled cell would carry the icon into them.
    cell->imageView().setImage(std::nullopt);
    return cell;
}

// The colour picker writes into the resource through this; the resource reacts, and the card
// shows the colour.
class ResourceColor : public kivColorDelegate {
public:
    ResourceColor(std::shared_ptr<kivWorkResource> r, std::weak_ptr<kivWorkResourceController> card)
        : r_(std::move(r)), card_(std::move(card)) {}
    void setColorRed(double v) override { r_->setColorRed(v); }
    void setColorGreen(double v) override { r_->setColorGreen(v); }
    void setColorBlue(double v) override { r_->setColorBlue(v); }
    void setColorAlpha(double v) override { r_->setColorAlpha(v); }
    double colorRed() const override { return r_->colorRed(); }
    double colorGreen() const override { return r_->colorGreen(); }
    double colorBlue() const override { return r_->colorBlue(); }
    double colorAlpha() const override { return r_->colorAlpha(); }
    double maxColorAlpha() override { return r_->maxColorAlpha(); }
    void colorChanged() override {
        // The resource reacts first, so the row that the card then reloads reads the settled
        // colour.
        r_->colorChanged();
        if (auto card = card_.lock()) card->colorDidChange();
    }

private:
    // The resource is held strongly so the picker can go on writing to it, the card weakly so an
    // open picker does not keep a closed card alive.
    std::shared_ptr<kivWorkResource> r_;
    std::weak_ptr<kivWorkResourceController> card_;
};
}  // namespace work_resource_card

namespace wrc = work_resource_card;

std::shared_ptr<kivWorkResourceController> kivWorkResourceController::initWithWorkResource(
    const std::shared_ptr<kivWorkResource>& resource, bool canEdit) {
    // No card is made without a resource: the constructor reads its type at once, and the methods
    // use entry_ without checking it.
    if (!resource) return nullptr;
    return std::make_shared<kivWorkResourceController>(resource, canEdit);
}

// The resource is passed on as a copy and not moved, because the title argument reads
// resource->resourceType() in the same call. The order in which arguments are evaluated is
// unspecified, so a move could leave that read with a null pointer.
kivWorkResourceController::kivWorkResourceController(std::shared_ptr<kivWorkResource> resource, bool canEdit)
    : RegistryCardController(resource, canEdit, kivWorkResource::workResourceTypeName(resource->resourceType()),
                             {wrc::kNameId, wrc::kNameEditId, kIconTag, kNameTag, kShortNameTag,
                              &kivWorkResourceIconView::setWorkResource}) {
    // A resource whose kivID is 0 is not looked up. The count is taken when the card is made, and
    // both the assignments row and openAssignments use this stored number.
    if (entry_->kivID() != 0)
        if (auto paths = kivWorkResource::objectPathListForResource(entry_->kivID()))
            assignmentsCount_ = static_cast<int64_t>(paths->size());
}

void kivWorkResourceController::markDirty() { entry_->setIsNeedSave(true); }

// The mail row exists with an address or while editing; -1 matches no row index. With it, mail is
// row 0 and key row 1; without it, the key moves up to row 0. The section's row count is keyRow()
// + 1, so it gives 2 or 1 to match.
long kivWorkResourceController::mailRow() const { return entry_->eMail() || isEditing() ? 0 : -1; }
long kivWorkResourceController::keyRow() const { return entry_->eMail() || isEditing() ? 1 : 0; }

// A missing list counts as zero. Rows below this number can therefore index the list without a
// further null check.
long kivWorkResourceController::exceptionCount() const {
    return entry_->exceptions() ? static_cast<long>(entry_->exceptions()->size()) : 0;
}

// ---- actions ----

// The row reads "Select from Contacts" only while editing an unlinked resource, and only
// then picks; "Open in Contacts" always opens the linked card, also on a read-only card.
void kivWorkResourceController::openContacts() {
    if (entry_->addressBookPersonID() != platform::services::kNoContactRecord) {
        openContactCard();
        return;
    }
    if (!isCanEdit_ || !isEditing()) return;
    auto picker = platform::services::ContactPicker::make();
    if (!picker) return;
    // The callback can run after the card has gone, so it holds a weak pointer and does nothing in
    // that case.
    std::weak_ptr<kivWorkResourceController> weak = self();
    // A pick or a cancel closes the picker; a pick first takes the contact in.
    picker->present([weak](const std::optional<platform::services::Contact>& contact) {
        auto self = weak.lock();
        if (!self) return;
        if (contact) {
            importContact(*self->entry_, *contact);
            // The whole table is reloaded because the contacts row's text and the positions of the
            // mail and key rows depend on the entry's fields.
            if (self->isViewLoaded()) self->tableView().reloadData();
        }
        self->closePicker();
    });
    // The popover handler below holds the picker weakly, so the card keeps a strong pointer of its
    // own.
    contactPicker_ = picker;
    // From the contacts row: its content view's bounds in the card's view.
    Rect anchor{};
    // Without a loaded view or a live contacts row, the anchor stays an empty rectangle.
    if (isViewLoaded())
        if (auto cell = tableView().cellForRow({kNameSection, 1}))
            anchor = cell->contentView().convertRect(cell->contentView().bounds(), view().get());
    present(picker, {}, anchor, false);
    // A tap outside the popover is a cancel: the picker answers once, with nothing.
    if (presentPopover_ && presentPopover_->contentViewController() == picker) {
        // The handler that present() installed is wrapped, not replaced: it still runs first and
        // clears presentPopover_, and then the picker gets its cancel. Dropping it would leave the
        // card holding a dismissed popover.
        auto closed = std::move(presentPopover_->didDismiss);
        std::weak_ptr<platform::services::ContactPicker> weakPicker = picker;
        presentPopover_->didDismiss = [closed, weakPicker](platform::ui::PopoverController& popover) {
            if (closed) closed(popover);
            if (auto p = weakPicker.lock()) p->cancel();
        };
    }
}

void kivWorkResourceController::openContactCard() {
    auto store = platform::services::ContactStore::make();
    auto contact = store ? store->contactWithRecordID(entry_->addressBookPersonID()) : std::nullopt;
    // A contact without a card file is treated like a missing one, since there is nothing to open.
    // The message names the store's folder, or an empty text if no store could be made.
    if (!contact || contact->cardFile.empty()) {
        AppDelegate_Base::reportShared(
            platform::format(platform::localized(wrc::kContactNotFound), store ? store->folder() : std::string()));
        return;
    }
    if (auto opened = platform::Opener::openFile(contact->cardFile); !opened)
        AppDelegate_Base::reportShared(platform::format(platform::localized(wrc::kContactNotOpened), opened.reason));
}

void kivWorkResourceController::openCalendars() {
    if (!isCanEdit_) return;
    // The card passes itself as the delegate, so the choice comes back through selectedCalendar,
    // which stores it and pops the list.
    auto list = kivCalendarsListController::initWithMode(
        kivCalendarsListController::kNaturalRow | kivCalendarsListController::kPickerTitle, self());
    if (!list) return;
    // The current calendar may be null, which the calendar row shows as the natural calendar.
    list->setChecked(entry_->calendar());
    if (auto* nav = navigationController()) nav->pushViewController(list, true);
}

void kivWorkResourceController::selectedCalendar(const std::shared_ptr<kivCalendar>& calendar) {
    if (!isCanEdit_) return;
    entry_->setCalendar(calendar);
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void kivWorkResourceController::openAssignments() {
    // With no assignments the row reads "None" without an arrow, and a tap on it does nothing.
    if (assignmentsCount_ <= 0) return;
    // The list gets this card as its delegate: listKivID names the resource and selectedItem
    // receives the chosen item.
    auto list = std::make_shared<kivListController>(std::weak_ptr<kivListDelegate>(self()), kivListController::kModeAssignments);
    if (auto* nav = navigationController()) nav->pushViewController(list, true);
}

uint64_t kivWorkResourceController::listKivID() { return entry_->kivID(); }

void kivWorkResourceController::selectedItem(const kivListItem& item) {
    if (isCanEdit_) {
        // The diagram is loaded before the object is looked up, and a failed load skips the
        // lookup. The jump needs both the object and the root screen; if either is missing, or the
        // card is read-only, the list is simply popped.
        auto diagram = kivDiagramm::loadByID(item.diagrammID);
        auto object = diagram ? kivObject::objectByID(item.kivID) : nullptr;
        auto app = AppServices::shared();
        auto root = app ? app->rootScreen() : nullptr;
        if (object && root) {
            root->showDiagrammFor(object);
            // Showing the object closes the presented screens, this card's among them, so the
            // method returns before the pop below.
            root->dismissPresented(true);
            return;
        }
    }
    if (auto* nav = navigationController()) nav->popViewController(true);
}

// The size and rect matter only on a tablet, and push only on a phone, where it chooses between
// the navigation stack and a modal presentation.
void kivWorkResourceController::present(const std::shared_ptr<platform::ui::ViewController>& shown, platform::Size size,
                                        const Rect& rect, bool push) {
    if (!shown) return;
    if (platform::ui::Device::isTablet()) {
        if (presentPopover_) presentPopover_->dismiss(true);
        presentPopover_ = platform::ui::PopoverController::create(shown);
        // The image and contact pickers pass an empty size, which leaves the popover's content
        // size as it is.
        if (size.width > 0) presentPopover_->setPopoverContentSize(size);
        // The card owns the popover and the popover owns this handler, so a strong pointer here
        // would form a cycle.
        std::weak_ptr<kivWorkResourceController> weak = self();
        presentPopover_->didDismiss = [weak](platform::ui::PopoverController&) {
            if (auto self = weak.lock()) self->presentPopover_.reset();
        };
        if (isViewLoaded()) presentPopover_->presentFromRect(rect, view().get(), platform::ui::ArrowAny, true);
    } else if (push) {
        if (auto* nav = navigationController()) nav->pushViewController(shown, true);
    } else {
        presentViewController(shown, true);
    }
}

void kivWorkResourceController::openException(const std::shared_ptr<kivCalendarException>& ex, const Rect& rect) {
    if (!isCanEdit_ || !ex) return;
    auto self = std::static_pointer_cast<kivWorkResourceController>(shared_from_this());
    // Each editor shares ex itself and gets this card as its delegate. The period editor, for one,
    // writes into ex directly and reports through updateExeption, so nothing has to be copied
    // back. A type outside these three opens nothing.
    switch (ex->type()) {
        case kivCalendarException::kAnnual:
            present(kivAnnualExceptionController::initWithException(ex, self), {250, 216}, rect, true);
            break;
        case kivCalendarException::kPeriod:
            present(kivPeriodExceptionController::initWithException(ex, self), {400, 500}, rect, true);
            break;
        case kivCalendarException::kOneDay:
            present(kivDayExceptionController::initWithException(ex, self), {400, 500}, rect, true);
            break;
        default: break;
    }
}

void kivWorkResourceController::addException(int32_t type) {
    if (!isCanEdit_) return;
    auto ex = kivCalendarController::newException(type);
    entry_->addException(ex);
    Rect rect{};
    if (isViewLoaded()) {
        // The section is reloaded before the rectangle is asked for, so the table already knows
        // the new row. The new exception is taken to be the last: if two were there before, it is
        // row 2 and the add rows move down to 3, 4 and 5.
        tableView().reloadSections({kExceptionsSection}, platform::ui::RowAnimation::Fade);
        rect = tableView().rectForRow(IndexPath{kExceptionsSection, exceptionCount() - 1});
    }
    openException(ex, rect);
}

void kivWorkResourceController::updateExeption(kivCalendarException& ex) {
    // The resource is marked for saving and updating, and its active calendar is dropped so that
    // one set before the change is not kept. This happens even when the view is not loaded; only
    // the row refresh below depends on that.
    markDirty();
    entry_->setIsNeedUpdate(true);
    entry_->setActiveCalendar(nullptr);
    if (!entry_->exceptions() || !isViewLoaded()) return;
    const auto& list = *entry_->exceptions();
    // The row is found by address, because the editor reports the very object the list holds;
    // another exception with equal dates does not match.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &ex)
            tableView().reloadRows({IndexPath{kExceptionsSection, static_cast<long>(i)}}, platform::ui::RowAnimation::Fade);
}

void kivWorkResourceController::openImagePicker() {
    auto picker = makeImagePicker();
    if (!picker) return;
    Rect anchor{};
    // The popover points at the icon inside the name row; if that cell is not live, the anchor
    // stays empty.
    if (isViewLoaded())
        if (auto cell = tableView().cellForRow({kNameSection, 0}))
            if (auto* icon = cell->contentView().viewWithTag(kIconTag)) anchor = icon->convertRect(icon->bounds(), view().get());
    present(picker, {}, anchor, false);
}

void kivWorkResourceController::didFinishPickingMedia(platform::ui::ImagePickerController&,
                                                      const platform::ui::ImagePickerInfo& info) {
    // The picture is stored before the name row is reloaded, because the row is drawn from the
    // entry.
    entry_->setIcon(registry_card::pickedImage(info));
    markDirty();
    reloadNameRow();
    closePicker();
}

void kivWorkResourceController::didCancel(platform::ui::ImagePickerController&) { closePicker(); }

// ---- text ----

void kivWorkResourceController::textFieldDidEndEditing(TextField& field) {
    field.resignFirstResponder();
    if (!isCanEdit_) return;
    const auto value = registry_card::nonEmpty(field.text());
    // The field's tag tells which property it edits; textRowCell gives the mail and key fields
    // their tags.
    switch (field.tag()) {
        case kNameTag: entry_->setName(value); break;
        case kShortNameTag: entry_->setShortName(value); break;
        case kMailTag: entry_->setEMail(value); break;
        case kKeyTag: entry_->setKey(value); break;
        // An unknown tag returns before markDirty, so it does not mark the resource for saving.
        default: return;
    }
    markDirty();
}

// ---- lifecycle ----

void kivWorkResourceController::viewDidLoad() {
    RegistryCardController::viewDidLoad();
    // The contacts, colour, calendar and add rows must react to taps while the table is in edit
    // mode, which needs selection to be allowed there.
    tableView().setAllowsSelectionDuringEditing(true);
}

// ---- table ----

long kivWorkResourceController::numberOfRows(TableView&, long section) {
    switch (section) {
        case kNameSection:
            // Equipment has no contacts row, whatever its state; other types get one while editing
            // or once a contact is linked.
            if (entry_->resourceType() == WorkResourceEquipment) return 1;
            return isEditing() || entry_->addressBookPersonID() != platform::services::kNoContactRecord ? 2 : 1;
        case kMailKeySection: return keyRow() + 1;
        // With two exceptions while editing there are five rows: 0 and 1 are the exceptions, 2 to
        // 4 the add rows.
        case kExceptionsSection: return exceptionCount() + (isEditing() ? 3 : 0);
        default: return 1;
    }
}

std::optional<std::string> kivWorkResourceController::titleForHeader(TableView&, long section) {
    if (section == kColorSection) return platform::localized("Color");
    // Outside editing, an empty section has no rows, so its title is left out as well.
    if (section == kExceptionsSection && (isEditing() || exceptionCount() > 0))
        return platform::localized("Calendar exceptions");
    return std::nullopt;
}

std::optional<std::string> kivWorkResourceController::titleForFooter(TableView&, long section) {
    if (section == kMailKeySection) return platform::localized("Key footer");
    return std::nullopt;
}

std::optional<double> kivWorkResourceController::heightForRow(TableView&, const IndexPath& indexPath) {
    return indexPath.section == kNameSection && indexPath.row == 0 ? 80.0 : 45.0;
}

// Only exception rows can be deleted, and only on an editable card.
bool kivWorkResourceController::canEditRow(TableView&, const IndexPath& indexPath) {
    // This takes in the whole section, add rows included, because they need the insert control
    // that editingStyleForRow gives them.
    return isCanEdit_ && indexPath.section == kExceptionsSection;
}

CellEditingStyle kivWorkResourceController::editingStyleForRow(TableView&, const IndexPath& indexPath) {
    if (!isCanEdit_ || indexPath.section != kExceptionsSection) return CellEditingStyle::None;
    return indexPath.row < exceptionCount() ? CellEditingStyle::Delete : CellEditingStyle::Insert;
}

void kivWorkResourceController::commitEditingStyle(TableView& tableView, CellEditingStyle style,
                                                   const IndexPath& indexPath) {
    if (!isCanEdit_ || indexPath.section != kExceptionsSection) return;
    // Taken before anything is removed; the choice of animation below counts on the old number.
    const long n = exceptionCount();
    if (style == CellEditingStyle::Insert) {
        // The position among the add rows: with two exceptions, row 4 gives k = 2 and creates type
        // 1.
        const long k = indexPath.row - n;
        if (k >= 0 && k < 3) addException(wrc::kActionTypes[k]);
        return;
    }
    if (style != CellEditingStyle::Delete || indexPath.row >= n) return;
    entry_->removeException((*entry_->exceptions())[static_cast<size_t>(indexPath.row)]);
    // When the last exception goes outside editing, the section's title goes too, and deleting a
    // single row would not refresh that, so the whole section is reloaded instead.
    if (n >= 2)
        tableView.deleteRows({indexPath}, platform::ui::RowAnimation::Fade);
    else
        tableView.reloadSections({kExceptionsSection}, platform::ui::RowAnimation::Fade);
}

// ResourceColor calls this after each reported change, so the sample and the colour name follow
// the picker while it is open.
void kivWorkResourceController::colorDidChange() {
    if (isViewLoaded()) tableView().reloadRows({IndexPath{kColorSection, 0}}, platform::ui::RowAnimation::None);
}

void kivWorkResourceController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    switch (indexPath.section) {
        case kNameSection:
            tableView.deselectRow(indexPath, false);
            if (indexPath.row == 1) openContacts();
            break;
        case kAssignmentsSection: openAssignments(); break;
        case kColorSection:
            if (isCanEdit_) {
                auto card = std::static_pointer_cast<kivWorkResourceController>(shared_from_this());
                // The picker is given an adapter and not the resource itself, so that a change
                // reaches the resource and this card alike.
                auto picker = std::make_shared<kivColorSelectionController>(std::make_shared<wrc::ResourceColor>(entry_, card));
                kivColorSelectionController::show(picker, *this, tableView.rectForRow(indexPath), view().get());
            }
            break;
        case kCalendarSection: openCalendars(); break;
        case kExceptionsSection: {
            const long n = exceptionCount();
            // A tap on an exception opens it. While editing, a tap on an add row does the same as
            // its insert control.
            if (indexPath.row < n)
                openException((*entry_->exceptions())[static_cast<size_t>(indexPath.row)], tableView.rectForRow(indexPath));
            else if (isEditing() && indexPath.row - n < 3)
                addException(wrc::kActionTypes[indexPath.row - n]);
            break;
        }
        default: break;
    }
}

std::shared_ptr<TableViewCell> kivWorkResourceController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    // On a phone an exception editor is pushed, so its row gets an arrow; on a tablet it opens in
    // a popover over the card.
    const bool phoneArrow = isCanEdit_ && !platform::ui::Device::isTablet();
    const auto editableArrow = isCanEdit_ ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    switch (indexPath.section) {
        case kNameSection: {
            if (indexPath.row == 0) return nameCell(tableView);
            auto cell = wrc::reuse(tableView, wrc::kPlainId, CellStyle::Default);
            cell->setSelectionStyle(platform::ui::CellSelectionStyle::Blue);
            cell->textLabel().setFont(Font::systemFont(16));
            const bool linked = entry_->addressBookPersonID() != platform::services::kNoContactRecord;
            cell->textLabel().setText(platform::localized(isEditing() && !linked ? "Select from Contacts" : "Open in Contacts"));
            cell->setAccessoryType(AccessoryType::DisclosureIndicator);
            cell->setEditingAccessoryType(AccessoryType::DisclosureIndicator);
            return cell;
        }
        case kAssignmentsSection: {
            auto cell = wrc::reuse(tableView, wrc::kValueId, CellStyle::Value1);
            cell->textLabel().setText(platform::localized("Assignments"));
            const bool any = assignmentsCount_ > 0;
            if (cell->detailTextLabel())
                cell->detailTextLabel()->setText(any ? std::to_string(assignmentsCount_) : platform::localized("None"));
            cell->setAccessoryType(any ? AccessoryType::DisclosureIndicator : AccessoryType::None);
            // The table keeps a separate accessory for edit mode; copying it keeps the arrow in
            // both states.
            cell->setEditingAccessoryType(cell->accessoryType());
            return cell;
        }
        case kMailKeySection: return textRowCell(tableView, indexPath.row == mailRow() ? kMailTag : kKeyTag);
        case kColorSection: {
            // This row has an identifier of its own, as its sample and name label are added once
            // and then found by tag. No other row uses these cells, so they need no clearing.
            auto cell = tableView.dequeueReusableCell(wrc::kColorId);
            if (!cell) {
                cell = std::make_shared<TableViewCell>(CellStyle::Default, wrc::kColorId);
                cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
                auto sample = std::make_shared<kivColorSampleLayer>(Rect{10, 6, 64, 32});
                sample->setTag(wrc::kSampleTag);
                cell->contentView().addSubview(sample);
                const auto b = cell->contentView().bounds();
                // With a content width of 320 the label is 224 wide and runs from 86 to 310,
                // leaving a margin of 10.
                auto name = registry_card::addLabel(*cell, {86, 6, b.width - 96, 45 - 12}, Font::systemFont(19),
                                                    wrc::kColorNameTag);
                name->setTextColor(Color::white(0.2));
            }
            // The sample and the text are filled from the entry on each call; an alpha of 0.5 is
            // written after the colour name as "(50%)".
            auto* sample = registry_card::part<kivColorSampleLayer>(*cell, wrc::kSampleTag);
            sample->setColorRed(entry_->colorRed());
            sample->setColorGreen(entry_->colorGreen());
            sample->setColorBlue(entry_->colorBlue());
            sample->setColorAlpha(entry_->colorAlpha());
            sample->setNeedsDisplay();
            // A resource without a colour (alpha 0, as a new one is) says so, rather than naming
            // the colour its components would give at an opacity nobody can see.
            registry_card::part<Label>(*cell, wrc::kColorNameTag)
                ->setText(entry_->colorAlpha() <= 0
                              ? platform::localized(wrc::kNoColor)
                              : platform::format("%@ (%.0f%%)",
                                                 kivColorSelectionController::colorName(entry_->colorRed(),
                                                                                        entry_->colorGreen(),
                                                                                        entry_->colorBlue()),
                                                 entry_->colorAlpha() * 100));
            cell->setAccessoryType(editableArrow);
            cell->setEditingAccessoryType(editableArrow);
            return cell;
        }
        case kCalendarSection: {
            auto cell = wrc::reuse(tableView, wrc::kValueId, CellStyle::Value1);
            cell->textLabel().setText(platform::localized("Calendar"));
            // Without a calendar the row names the natural one; a calendar that has no name gives
            // an empty text instead.
            auto calendar = entry_->calendar();
            if (cell->detailTextLabel())
                cell->detailTextLabel()->setText(calendar ? calendar->name().value_or("")
                                                          : platform::localized("Natural calendar"));
            if (calendar) cell->imageView().setImage(calendar->icon());
            cell->setAccessoryType(editableArrow);
            cell->setEditingAccessoryType(editableArrow);
            return cell;
        }
        default: break;
    }
    // The sections above have returned by now, so this is the exceptions section, with its
    // exceptions and add rows alike.
    auto cell = exceptionCell(tableView, indexPath.row);
    cell->setAccessoryType(phoneArrow ? AccessoryType::DisclosureIndicator : AccessoryType::None);
    cell->setEditingAccessoryType(cell->accessoryType());
    return cell;
}

std::shared_ptr<TableViewCell> kivWorkResourceController::exceptionCell(TableView& tableView, long row) {
    const long n = exceptionCount();
    if (row < n) {
        auto cell = wrc::reuse(tableView, wrc::kValueId, CellStyle::Value1);
        // The title and detail come from the calendar card's own helper, so an exception is worded
        // the same way in both places.
        const auto [title, detail] = kivCalendarController::exceptionTexts(*(*entry_->exceptions())[static_cast<size_t>(row)]);
        cell->textLabel().setText(title);
        if (cell->detailTextLabel()) cell->detailTextLabel()->setText(detail);
        return cell;
    }
    auto cell = wrc::reuse(tableView, wrc::kPlainId, CellStyle::Default);
    cell->textLabel().setFont(Font::boldSystemFont(15));
    cell->textLabel().setTextColor(Color::black());
    // Clamping keeps the index within the three texts, even if a row is asked for that lies beyond
    // the add rows.
    const long k = std::clamp(row - n, 0L, 2L);
    cell->textLabel().setText(platform::localized(wrc::kActions[k]));
    return cell;
}

std::shared_ptr<TableViewCell> kivWorkResourceController::textRowCell(TableView& tableView, int tag) {
    const bool mail = tag == kMailTag;
    // The tag is part of both identifiers, so mail and key cells are never recycled into each
    // other. The values are positional and must follow the field order of TextRow.
    const registry_card::TextRow row{std::string(wrc::kTextId) + std::to_string(tag),
                                     std::string(wrc::kTextEditId) + std::to_string(tag),
                                     kTitleTag,
                                     tag,
                                     mail ? "e-Mail" : "Key",
                                     mail ? "Enter e-mail" : "Enter unique key",
                                     platform::ui::Device::isTablet() ? 150.0 : 70.0,
                                     10,
                                     20,
                                     false,
                                     false};
    const OptString& value = mail ? entry_->eMail() : entry_->key();
    // While editing, the mail and key cells each have a member of their own, and the member passed
    // must match the tag in the row description.
    if (isEditing()) return registry_card::textRowEditCell(mail ? mailEditCell_ : keyEditCell_, row, value, self());
    return registry_card::textRowCell(tableView, row, value);
}
