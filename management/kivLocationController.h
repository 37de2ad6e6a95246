#pragma once
// The editor of one location: icon, name and short name, key, roles, and the free text
// (address, URL or description by type), with the map picker and the roles picker below it
// (editing in place, saving and read-only as every registry card:
// management/RegistryCardController.h). The free text too never stores an empty string. A
// read-only editor's map picker only shows.
#include <memory>
#include <optional>
#include <string>

#include "management/RegistryCardController.h"
#include "management/kivLocationIconView.h"
#include "management/kivLocationRolesController.h"
#include "management/kivMapViewControllerDelegate.h"
#include "platform/ui/text/TextView.h"

class kivLocationController : public RegistryCardController<kivLocationController, kivLocation, kivLocationIconView>,
                              public platform::ui::TextViewDelegate,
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

    const std::shared_ptr<kivLocation>& editedLocation() const { return entry_; }

    // The address as "Open URL" opens it: trimmed, "file://" before a leading "/" and
    // "http://" before any other text without ":"; none when empty or not a URL.
    static std::optional<std::string> urlForAddress(const std::optional<std::string>& address);

    // Also ends the free text's editing.
    void hideKeyboard() override;
    // Opens the free text as a URL; schemes the opener does not serve are refused with an alert.
    void openURL();
    void editLocationIcon() override { openImagePicker(); }
    void openRoles();
    void showMap();
    platform::ui::TextView* addressEdit() const { return addressEdit_.get(); }

    // kivLocationRolesControllerDelegate
    uint64_t locationRoles() override;
    uint64_t locationRolesMask() override { return 63; }
    void locationRolesChanged(uint64_t mask) override;
    // kivMapViewControllerDelegate
    std::shared_ptr<kivLocation> location() override { return entry_; }
    void locationDidChanged() override;

    // Text
    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    void textViewDidEndEditing(platform::ui::TextView& view) override;
    // Image picker
    void didFinishPickingMedia(platform::ui::ImagePickerController& picker,
                               const platform::ui::ImagePickerInfo& info) override;
    void didCancel(platform::ui::ImagePickerController& picker) override;

    void viewDidLoad() override;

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
    std::shared_ptr<platform::ui::TableViewCell> keyCell(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> textCell(platform::ui::TableView& tableView);
    double keyColumnWidth() const;

    std::shared_ptr<platform::ui::TableViewCell> keyEditCell_;
    std::shared_ptr<platform::ui::TextView> addressEdit_;
};
