/*
 * Shows one calendar event in a grouped table and, when editing is allowed, writes the typed title
 * and notes back through the store. Typed text stays in the two fields until done() copies it into
 * the event and saves it. Done, going back and deleting all end in finish(), which tells the
 * delegate and pops the view. It sets completed_ first, so a later done() or deleteEvent() returns
 * at once.
 */
#include "platform/services/calendar/EventViewController.h"

#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/DateFormatter.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"

namespace platform::services {

using ui::IndexPath;
using ui::TableView;
using ui::TableViewCell;

namespace {
constexpr const char* kEventFieldCell = "EventViewFieldCell";
constexpr const char* kEventDateCell = "EventViewDateCell";
constexpr const char* kEventDeleteCell = "EventViewDeleteCell";
// Marks the text field inside a cell, so that cellForRow can find one left there by an earlier
// use.
constexpr int kEventFieldTag = 11;
}  // namespace

EventViewController::EventViewController(CalendarStore& store)
    : TableViewController(ui::TableViewStyle::Grouped), store_(store) {
    setTitle(localized("Event Details"));
    setPreferredContentSize({400, 460});
}

// Dropping the fields makes cellForRow build new ones from the new event's text; kept fields would
// let takeTypedText() copy the old event's text into the new one.
void EventViewController::setEvent(std::shared_ptr<Event> event) {
    event_ = std::move(event);
    titleField_.reset();
    notesField_.reset();
}

void EventViewController::setAllowsEditing(bool allows) {
    allowsEditing_ = allows;
    if (allows) {
        navigationItem().setRightBarButtonItem(
            ui::BarButtonItem::system(ui::SystemItem::Done, [this](ui::BarButtonItem&) { done(); }));
    } else {
        navigationItem().setRightBarButtonItem(nullptr);
    }
}

std::shared_ptr<ui::TextField> EventViewController::makeField(const std::string& placeholder) {
    auto field = std::make_shared<ui::TextField>();
    field->setPlaceholder(placeholder);
    field->setFont(gfx::Font::systemFont(17));
    field->setTag(kEventFieldTag);
    // Read only when the field is made, so setAllowsEditing() has to come before the table first
    // asks for this row.
    field->setEnabled(allowsEditing_);
    field->setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this()));
    return field;
}

// The delete section has the highest index, 3, so leaving it out does not renumber the others.
long EventViewController::numberOfSections(TableView&) { return allowsEditing_ ? 4 : 3; }

long EventViewController::numberOfRows(TableView&, long section) {
    // No rows without an event, which is why the date rows below can use event_ unchecked.
    if (!event_) return 0;
    return section == kDatesSection ? 2 : 1;
}

std::optional<std::string> EventViewController::titleForHeader(TableView&, long section) {
    if (section == kNotesSection) return localized("Notes");
    return std::nullopt;
}

std::shared_ptr<TableViewCell> EventViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section == kDatesSection) {
        auto cell = tableView.dequeueReusableCell(kEventDateCell);
        if (!cell) cell = std::make_shared<TableViewCell>(ui::CellStyle::Value1, kEventDateCell);
        cell->setSelectionStyle(ui::CellSelectionStyle::None);
        const bool start = indexPath.row == 0;
        cell->textLabel().setText(localized(start ? "Starts" : "Ends"));
        const auto& date = start ? event_->startDate : event_->endDate;
        const DateFormatter formatter(DateStyle::Medium, DateStyle::Short);
        // An event without this date shows an empty detail text, which also clears what a reused
        // cell showed before.
        if (auto* detail = cell->detailTextLabel()) detail->setText(date ? formatter.format(*date) : std::string());
        return cell;
    }
    if (indexPath.section == kDeleteSection) {
        auto cell = tableView.dequeueReusableCell(kEventDeleteCell);
        if (!cell) cell = std::make_shared<TableViewCell>(ui::CellStyle::Default, kEventDeleteCell);
        cell->textLabel().setText(localized("Delete Event"));
        cell->textLabel().setTextColor(gfx::Color::rgba(0.9, 0.15, 0.1));
        cell->textLabel().setTextAlignment(gfx::TextAlignment::Center);
        return cell;
    }
    // Title and notes: one field each, made once and moved into whichever cell shows it.
    auto cell = tableView.dequeueReusableCell(kEventFieldCell);
    if (!cell) cell = std::make_shared<TableViewCell>(ui::CellStyle::Default, kEventFieldCell);
    cell->setSelectionStyle(ui::CellSelectionStyle::None);
    auto& content = cell->contentView();
    const bool isTitle = indexPath.section == kTitleSection;
    auto& field = isTitle ? titleField_ : notesField_;
    if (!field) {
        field = makeField(localized(isTitle ? "Title" : "Notes"));
        field->setText(event_ ? (isTitle ? event_->title : event_->notes) : std::string());
    }
    // Title and notes share one reuse identifier, so a reused cell may still hold the other field,
    // or one that setEvent() dropped.
    if (auto* shown = content.viewWithTag(kEventFieldTag); shown != nullptr && shown != field.get())
        shown->removeFromSuperview();
    // A content view with no width yet counts as 320 points, giving a field 300 wide with 10 free
    // on each side.
    const double width = content.bounds().width > 0 ? content.bounds().width : 320;
    field->removeFromSuperview();
    field->setFrame({10, 7, width - 20, 30});
    field->setAutoresizingMask(ui::FlexibleWidth);
    content.addSubview(field);
    return cell;
}

void EventViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (indexPath.section == kDeleteSection && allowsEditing_) deleteEvent();
}

bool EventViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

// A field is null until its row has been shown; the event then keeps its own text. The result says
// whether the event now differs from before the call, not whether it was saved.
bool EventViewController::takeTypedText() {
    if (!event_ || !allowsEditing_) return false;
    bool changed = false;
    if (titleField_ && titleField_->text() != event_->title) {
        event_->title = titleField_->text();
        changed = true;
    }
    if (notesField_ && notesField_->text() != event_->notes) {
        event_->notes = notesField_->text();
        changed = true;
    }
    return changed;
}

// takeTypedText() stands first in the || because it must run even when unsaved_ is already true.
// Example: the title goes from "A" to "B" and the save fails. On the next Done the event already
// holds "B", so takeTypedText() returns false, and only unsaved_ causes the second save.
void EventViewController::done() {
    if (completed_) return;
    // Text that a failed save did not write is written again.
    unsaved_ = takeTypedText() || unsaved_;
    StoreError error;
    // When the failure cannot be shown because the view is not on screen, it is only logged and
    // the view still ends as Done.
    if (unsaved_ && !store_.saveEvent(*event_, Span::ThisEvent, true, &error)) {
        // The view stays, with the typed text, so the user can try again or go back.
        if (showFailure(error)) return;
    }
    unsaved_ = false;
    finish(EventViewAction::Done);
}

void EventViewController::deleteEvent() {
    if (completed_ || !event_ || !allowsEditing_) return;
    StoreError error;
    // A failed removal leaves completed_ false, so the user can retry, or leave through done().
    if (!store_.removeEvent(*event_, Span::ThisEvent, true, &error)) {
        showFailure(error);
        return;
    }
    finish(EventViewAction::Deleted);
}

bool EventViewController::showFailure(const StoreError& error) {
    log::error("Calendar store: " + error.localizedDescription);
    if (!isViewLoaded() || view()->window() == nullptr) return false;
    auto alert = ui::AlertController::create(localized("Error"), error.localizedDescription);
    alert->addAction({localized("Ok"), ui::AlertActionStyle::Cancel, {}});
    alert->show(true, this);
    return true;
}

void EventViewController::finish(EventViewAction action) {
    // Set before the delegate call and the pop, since either can lead to viewWillDisappear(),
    // which would otherwise call done() again.
    completed_ = true;
    // The delegate may drop its last reference to this view; keep it until the pop is done.
    auto self = shared_from_this();
    if (auto d = delegate_.lock()) d->eventViewControllerDidComplete(*this, action);
    auto* nav = navigationController();
    // Pops only while this view is on top: after going back, or when the delegate has already
    // changed the stack, a pop would remove another view.
    if (nav != nullptr && nav->topViewController().get() == this) nav->popViewController(true);
}

void EventViewController::viewWillDisappear(bool animated) {
    // Going back ends the view as Done does; a push over it does not end it.
    auto* nav = navigationController();
    // Stays true when there is no navigation controller or its stack no longer lists this view.
    // Under a pushed view it is still listed, so typed text waits in the fields.
    bool leaving = true;
    if (nav != nullptr)
        for (const auto& c : nav->viewControllers())
            if (c.get() == this) leaving = false;
    if (!completed_ && leaving) done();
    TableViewController::viewWillDisappear(animated);
}

}  // namespace platform::services
