#pragma once
// The material-resource registry by type (six types), as the managing screen or
// as the picker of a resource. The list keeps nothing: every row is read from the registry when
// drawn. Mode bits: 1 read-only (no editing, no deleting, rows open the editor read-only), 4
// the picker title, 16 a Stop button. A picker hands each pick to its delegate and stays; the
// delegate pops it.
#include <cstdint>
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivMaterialResource;

// What a screen that asks for a pick is told; it pops the list itself.
class kivMaterialResourcesSelectionDelegate {
public:
    virtual ~kivMaterialResourcesSelectionDelegate() = default;
    virtual void selectedMaterialResource(const std::shared_ptr<kivMaterialResource>& resource) = 0;
};

class kivMaterialResourcesListController : public platform::ui::TableViewController {
public:
    // Mode bits.
    static constexpr int64_t kReadOnly = 1, kPickerTitle = 4, kStopButton = 16;
    static constexpr int32_t kModeSelect = 5;
    static constexpr long kTypeCount = 6;
    static constexpr const char* kResourceCellIdentifier = "CellViewResourceIdentifier";
    static constexpr const char* kEmptyCellIdentifier = "CellEmptyResourceIdentifier";
    static constexpr const char* kAddCellIdentifier = "CellEditResourceIdentifier";
    // Tags of the resource row's parts.
    static constexpr int kIconTag = 67, kNameTag = 68, kKeyTag = 69;

    // The list. The delegate is not owned; none in management use.
    static std::shared_ptr<kivMaterialResourcesListController> initWithMode(
        int64_t mode, const std::shared_ptr<kivMaterialResourcesSelectionDelegate>& delegate);
    explicit kivMaterialResourcesListController(int64_t mode);

    int64_t mode() const { return mode_; }
    std::shared_ptr<kivMaterialResourcesSelectionDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivMaterialResourcesSelectionDelegate> d) { kivDelegate_ = std::move(d); }
    bool isReadOnly() const { return (mode_ & kReadOnly) != 0; }

    void dismiss();
    // The number of registry resources of a kind (the section); 0 above the last kind.
    static long resourceCountForSection(long section);
    // The resource of a row, or none (the placeholder and the add row).
    static std::shared_ptr<kivMaterialResource> resourceForPath(const platform::ui::IndexPath& indexPath);
    void addNewResource(int32_t type);
    void openResource(const std::shared_ptr<kivMaterialResource>& resource, bool canEdit);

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
    std::weak_ptr<kivMaterialResourcesSelectionDelegate> kivDelegate_;
};
