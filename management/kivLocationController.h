#pragma once
// The editor of one location: icon, name and short name, key, roles, and the free text
// (address, URL or description by type), with the map picker and the roles picker below it.
// It edits the record in place: no copy, no cancel; each committed field marks the record for
// saving and the record is saved each time the editor leaves the screen. Text fields never
// store an empty string. A read-only editor changes nothing: no editing mode, no icon
// picker, a map picker that only shows, and nothing saved.
#include <memory>
#include <optional>
#include <string>

#include "management/kivLocationIconView.h"
#include "management/kivLocationRolesController.h"
#include "management/kivMapViewControllerDelegate.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

namespace platform::ui {
class PopoverController;
}

class kivLocationController : public platform::ui::TableViewController,
                              public platform::ui::TextFieldDelegate,
                              public platform::ui::TextViewDelegate,
                              public platform::ui::ImagePickerControllerDelegate,
                              public kivLocationRolesControllerDelegate,
                              public kivMapViewControllerDelegate,
                              public kivLocationIconReceiver {
public:
    static constexpr long kNameSection = 0, kKeySection = 1, kRolesSection = 2, kTextSection = 3;
    static constexpr long kShowMapRow = 1, kOpenURLRow = 2;
    // Tags of the parts of the rows.
    static constexpr int kIconTag = 201, kNameTag = 202, kShortNameTag = 203, kKeyTitleTag = 204, kKeyTag = 205,
                         kAddressTag = 206;

    // initWithLocation:canEdit:
    kivLocationController(std::shared_ptr<kivLocation> location, bool canEdit);

    const std::shared_ptr<kivLocation>& editedLocation() const { return location_; }
    bool isCanEdit() const { return isCanEdit_; }

    // The address as "Open URL" opens it: trimmed, "file://" before a leading "/" and
    // "http://" before any other text without ":"; none when empty or not a URL.
    static std::optional<std::string> urlForAddress(const std::optional<std::string>& address);

    void hideKeyboard();
    // Opens the free text as a URL; schemes the opener does not serve are refused with an alert.
    void openURL();
    void openImagePicker();
    void editLocationIcon() override { openImagePicker(); }
    void openRoles();
    void showMap();
    platform::ui::TextView* addressEdit() const { return addressEdit_.get(); }
    platform::ui::PopoverController* presentPopover() const { return presentPopover_.get(); }

    // kivLocationRolesControllerDelegate
    uint64_t locationRoles() override;
    uint64_t locationRolesMask() override { return 63; }
    void locationRolesChanged(uint64_t mask) override;
    // kivMapViewControllerDelegate
    std::shared_ptr<kivLocation> location() override { return location_; }
    void locationDidChanged() override;

    // Text
    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void textViewDidEndEditing(platform::ui::TextView& view) override;
    // Image picker
    void didFinishPickingMedia(platform::ui::ImagePickerController& picker,
                               const platform::ui::ImagePickerInfo& info) override;
    void didCancel(platform::ui::ImagePickerController& picker) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void setEditing(bool editing, bool animated) override;

    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForFooter(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    bool canEditRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    platform::ui::CellEditingStyle editingStyleForRow(platform::ui::TableView& tableView,
                                                      const platform::ui::IndexPath& indexPath) override;
    bool shouldIndentWhileEditing(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::optional<platform::ui::IndexPath> willSelectRow(platform::ui::TableView& tableView,
                                                         const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<platform::ui::TableViewCell> nameCell(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> keyCell(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> textCell(platform::ui::TableView& tableView);
    double keyColumnWidth() const;
    void closePicker();
    void reloadNameRow();

    std::shared_ptr<kivLocation> location_;
    bool isCanEdit_ = false;
    std::shared_ptr<platform::ui::TableViewCell> nameEditCell_;
    std::shared_ptr<platform::ui::TableViewCell> keyEditCell_;
    std::shared_ptr<platform::ui::TextView> addressEdit_;
    std::shared_ptr<platform::ui::PopoverController> presentPopover_;
};
