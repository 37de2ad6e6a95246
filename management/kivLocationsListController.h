#pragma once
// The location registry by type (geographical places, information locations, logical
// positions), as the managing screen or as the picker of an object's location or destination.
// The list keeps nothing: every row is read from the registry when drawn. Mode bits: 1
// read-only (no editing, no deleting, rows open the editor read-only), 2 the pick is a
// destination, 4 the picker title, 16 a Stop button. A picker hands each pick to its delegate
// and stays; the delegate pops it.
#include <cstdint>
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivLocation;

// What a screen that asks for a pick is told; it pops the list itself.
class kivLocationsSelectionDelegate {
public:
    virtual ~kivLocationsSelectionDelegate() = default;
    virtual void selectedLocation(const std::shared_ptr<kivLocation>& location, bool destination) = 0;
};

class kivLocationsListController : public platform::ui::TableViewController {
public:
    // Mode bits.
    static constexpr int64_t kReadOnly = 1, kDestinationBit = 2, kPickerTitle = 4, kStopButton = 16;
    // What the inspector passes: the object's own location, or its destination.
    static constexpr int64_t kModeSource = 0;
    static constexpr int64_t kModeDestination = kDestinationBit;
    static constexpr long kTypeCount = 3;
    static constexpr const char* kLocationCellIdentifier = "LocationCell";
    static constexpr const char* kAddCellIdentifier = "LocationAddCell";
    static constexpr const char* kEmptyCellIdentifier = "LocationEmptyCell";
    // Tags of the location row's parts.
    static constexpr int kIconTag = 101, kRolesTag = 102, kNameTag = 103, kKeyTag = 104;

    // The list. The delegate is not owned; none in management use.
    static std::shared_ptr<kivLocationsListController> initWithMode(
        int64_t mode, const std::shared_ptr<kivLocationsSelectionDelegate>& delegate);
    explicit kivLocationsListController(int64_t mode);

    int64_t mode() const { return mode_; }
    std::shared_ptr<kivLocationsSelectionDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivLocationsSelectionDelegate> d) { kivDelegate_ = std::move(d); }
    bool isReadOnly() const { return (mode_ & kReadOnly) != 0; }

    void dismiss();
    // The number of registry locations of a type (the section).
    static long resourceCountForSection(long section);
    // The location of a row, or none (the empty and the "Add" row).
    static std::shared_ptr<kivLocation> resourceForPath(const platform::ui::IndexPath& indexPath);
    void addNewLocation(int32_t type);
    void openResource(const std::shared_ptr<kivLocation>& location, bool canEdit);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void setEditing(bool editing, bool animated) override;

    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    bool canEditRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    platform::ui::CellEditingStyle editingStyleForRow(platform::ui::TableView& tableView,
                                                      const platform::ui::IndexPath& indexPath) override;
    void commitEditingStyle(platform::ui::TableView& tableView, platform::ui::CellEditingStyle style,
                            const platform::ui::IndexPath& indexPath) override;
    std::optional<platform::ui::IndexPath> willSelectRow(platform::ui::TableView& tableView,
                                                         const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void accessoryButtonTapped(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    bool isAddRow(const platform::ui::IndexPath& indexPath) const;

    int64_t mode_ = 0;
    std::weak_ptr<kivLocationsSelectionDelegate> kivDelegate_;
};
