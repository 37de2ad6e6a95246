#pragma once
// The card of one work resource: picture or sign, name and short name, the contacts link,
// the assignments, e-mail and key, colour, calendar and the resource's own calendar
// exceptions (editing in place, saving and read-only as every registry card:
// management/RegistryCardController.h). A read-only card also opens no editor and deletes no
// exception.
#include <memory>
#include <string>

#include "management/RegistryCardController.h"
#include "management/kivCalendarSelectionDelegate.h"
#include "management/kivExceptionControllerDelegate.h"
#include "management/kivWorkResourceIconView.h"
#include "navigation/kivListDelegate.h"

class kivWorkResource;
class kivCalendarException;
namespace platform::services {
struct Contact;
class ContactPicker;
}

class kivWorkResourceController
    : public RegistryCardController<kivWorkResourceController, kivWorkResource, kivWorkResourceIconView>,
      public kivCalendarSelectionDelegate,
      public kivExceptionControllerDelegate,
      public kivListDelegate,
      public kivWorkResourceIconReceiver {
public:
    static constexpr long kNameSection = 0, kAssignmentsSection = 1, kMailKeySection = 2, kColorSection = 3,
                          kCalendarSection = 4, kExceptionsSection = 5;
    static constexpr int kNameTag = 45, kShortNameTag = 46, kIconTag = 47, kMailTag = 49, kKeyTag = 50,
                         kTitleTag = 51;

    // The card, or none without a resource.
    static std::shared_ptr<kivWorkResourceController> initWithWorkResource(
        const std::shared_ptr<kivWorkResource>& resource, bool canEdit);
    kivWorkResourceController(std::shared_ptr<kivWorkResource> resource, bool canEdit);

    // Takes a picked contact into the resource: the link by the contact's record number, the
    // name, short name, e-mail and key only where the resource has none, a company's
    // organization name, and the photo always. Marks the resource dirty where it changed it.
    static void importContact(kivWorkResource& resource, const platform::services::Contact& contact);

    const std::shared_ptr<kivWorkResource>& workResource() const { return entry_; }
    int64_t assignmentsCount() const { return assignmentsCount_; }
    // The contact picker shown by the contacts row, while it waits for a pick.
    const std::shared_ptr<platform::services::ContactPicker>& contactPicker() const { return contactPicker_; }

    long mailRow() const;
    long keyRow() const;
    // The contacts row: the picker while editing an unlinked resource, else the linked card.
    void openContacts();
    // Opens the linked contact's card file with the desktop's opener; a contact no longer
    // found, or a card the opener refuses, is reported.
    void openContactCard();
    void openCalendars();
    void openAssignments();
    // The picker in a popover from the picture's place on a tablet, over the card on a phone.
    void openImagePicker() override;
    void editWorkResourceIcon() override { openImagePicker(); }
    // The colour screen sent a colour: the colour row shows it at once (the screen may stay
    // open over the card, in a popover).
    void colorDidChange();
    void openException(const std::shared_ptr<kivCalendarException>& ex, const platform::Rect& rect);
    void addException(int32_t type);
    long exceptionCount() const;

    // kivCalendarSelectionDelegate
    void selectedCalendar(const std::shared_ptr<kivCalendar>& calendar) override;
    // kivExceptionControllerDelegate
    void updateExeption(kivCalendarException& ex) override;
    // kivListDelegate (the assignments list)
    std::shared_ptr<kivDiagramm> openDiagramm() override { return nullptr; }
    uint64_t listKivID() override;
    void selectedItem(const kivListItem& item) override;
    void dismissList() override {}

    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    void didFinishPickingMedia(platform::ui::ImagePickerController& picker,
                               const platform::ui::ImagePickerInfo& info) override;
    void didCancel(platform::ui::ImagePickerController& picker) override;

    void viewDidLoad() override;

    long numberOfSections(platform::ui::TableView& tableView) override { return 6; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForFooter(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    bool canEditRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    platform::ui::CellEditingStyle editingStyleForRow(platform::ui::TableView& tableView,
                                                      const platform::ui::IndexPath& indexPath) override;
    void commitEditingStyle(platform::ui::TableView& tableView, platform::ui::CellEditingStyle style,
                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<platform::ui::TableViewCell> textRowCell(platform::ui::TableView& tableView, int tag);
    std::shared_ptr<platform::ui::TableViewCell> exceptionCell(platform::ui::TableView& tableView, long row);
    void present(const std::shared_ptr<platform::ui::ViewController>& shown, platform::Size size,
                 const platform::Rect& rect, bool push);
    void markDirty();

    int64_t assignmentsCount_ = 0;
    std::shared_ptr<platform::ui::TableViewCell> mailEditCell_, keyEditCell_;
    std::shared_ptr<platform::services::ContactPicker> contactPicker_;
};
