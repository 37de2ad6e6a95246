/*
 * Declares the list through a base template that takes this class as its own argument, so the base
 * can reach the hooks below without virtual calls. Managing and picking share the same table; a
 * pick travels through pickEntry to the selection delegate.
 */
#pragma once
// The material-resource registry by type (six types), as the managing screen or as the picker
// of a resource (management/RegistryListController.h: modes, rows, picks).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "management/RegistryListController.h"

class kivMaterialResource;

// What a screen that asks for a pick is told; it pops the list itself.
class kivMaterialResourcesSelectionDelegate {
public:
    virtual ~kivMaterialResourcesSelectionDelegate() = default;
    virtual void selectedMaterialResource(const std::shared_ptr<kivMaterialResource>& resource) = 0;
};

class kivMaterialResourcesListController
    : public RegistryListController<kivMaterialResourcesListController, kivMaterialResource,
                                    kivMaterialResourcesSelectionDelegate> {
public:
    static constexpr int32_t kModeSelect = 5;
    // Sections double as type codes in headerText, so six types means codes 0 to 5.
    static constexpr long kTypeCount = 6;
    // Separate identifiers keep the kinds of row in separate reuse pools, so a dequeued cell
    // already has the parts its row expects.
    static constexpr const char* kResourceCellIdentifier = "CellViewResourceIdentifier";
    static constexpr const char* kEmptyCellIdentifier = "CellEmptyResourceIdentifier";
    static constexpr const char* kAddCellIdentifier = "CellEditResourceIdentifier";
    // Tags of the resource row's parts.
    static constexpr int kIconTag = 67, kNameTag = 68, kKeyTag = 69;

    explicit kivMaterialResourcesListController(int64_t mode);

    void addNewResource(int32_t type) { addNewEntry(type); }

private:
    // The hooks are private, and this friendship is what lets the base template call them.
    friend RegistryListController;

    // Returns a reference rather than a copy, so a caller should not hold iterators into it across
    // newEntry or removeEntry.
    static const std::vector<std::shared_ptr<kivMaterialResource>>& entries();
    static int32_t typeOf(const kivMaterialResource& resource);
    static std::shared_ptr<kivMaterialResource> newEntry(int32_t type);
    static void removeEntry(const std::shared_ptr<kivMaterialResource>& resource);
    std::shared_ptr<platform::ui::ViewController> editorFor(const std::shared_ptr<kivMaterialResource>& resource,
                                                            bool canEdit);
    void pickEntry(kivMaterialResourcesSelectionDelegate& delegate,
                   const std::shared_ptr<kivMaterialResource>& resource);
    std::optional<std::string> headerText(long section);
    // The section is ignored, so the wording is the same under each type.
    const char* addTextKey(long) { return "Add new resource"; }
    const char* emptyTextKey(long) { return "No resources listed"; }
    std::shared_ptr<platform::ui::TableViewCell> entryCell(platform::ui::TableView& tableView,
                                                           const std::shared_ptr<kivMaterialResource>& resource);
};
