#pragma once
// The event view: one calendar event of the store shown as a table (title, start and end,
// notes) and, when editing is allowed, a Done button and a "Delete Event" row.
//
// Completion: the delegate hears exactly once how the view ended - Done (the Done button,
// or going back), with typed changes saved to the store first, or Deleted after the event
// was removed from the store - and the view then leaves the navigation stack it is on.
// Without editing nothing is written to the store. The store outlives the view (the
// calendar watch keeps it for the life of the process).
#include <memory>
#include <string>

#include "platform/services/calendar/CalendarStore.h"
#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/text/TextField.h"

namespace platform::services {

// How the event view ended (the platform's numbers).
enum class EventViewAction { Done = 0, Responded = 1, Deleted = 2 };

class EventViewController;

class EventViewDelegate {
public:
    virtual ~EventViewDelegate() = default;
    virtual void eventViewControllerDidComplete(EventViewController& controller, EventViewAction action) = 0;
};

class EventViewController : public ui::TableViewController, public ui::TextFieldDelegate {
public:
    static constexpr long kTitleSection = 0, kDatesSection = 1, kNotesSection = 2, kDeleteSection = 3;

    explicit EventViewController(CalendarStore& store);

    const std::shared_ptr<Event>& event() const { return event_; }
    void setEvent(std::shared_ptr<Event> event);
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows);
    bool isModalInPopover() const { return modalInPopover_; }
    void setModalInPopover(bool modal) { modalInPopover_ = modal; }
    void setDelegate(std::weak_ptr<EventViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // The two ways out; each reports to the delegate once and leaves the navigation stack.
    void done();
    void deleteEvent();
    bool isCompleted() const { return completed_; }

    // ---- table ----
    long numberOfSections(ui::TableView& tableView) override;
    long numberOfRows(ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    bool textFieldShouldReturn(ui::TextField& field) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<ui::TextField> makeField(const std::string& placeholder);
    // Typed title and notes into the event; true when something changed.
    bool takeTypedText();
    void finish(EventViewAction action);
    // Reports a failed store write; true when an alert is shown (the view is on screen).
    bool showFailure(const StoreError& error);

    CalendarStore& store_;
    std::shared_ptr<Event> event_;
    bool allowsEditing_ = false;
    bool modalInPopover_ = true;
    bool completed_ = false;
    bool unsaved_ = false;
    std::weak_ptr<EventViewDelegate> delegate_;
    std::shared_ptr<ui::TextField> titleField_, notesField_;
};

}  // namespace platform::services
