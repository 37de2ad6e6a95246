#pragma once
// The work-resource registry by kind (persons, equipment, companies), as the managing screen or
// as the picker of a resource (management/RegistryListController.h: modes, rows, picks).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "management/RegistryListController.h"

class kivWorkResource;

// What a screen that asks for a pick is told; it pops the list itself.
class kivWorkResourceSelectionDelegate {
public:
    virtual ~kivWorkResourceSelectionDelegate() = default;
    virtual void selectedWorkResource(const std::shared_ptr<kivWorkResource>& resource) = 0;
};

class kivWorkResourcesListController
    : public RegistryListController<kivWorkResourcesListController, kivWorkResource, kivWorkResourceSelectionDelegate> {
public:
    static constexpr int32_t kModeSelect = 5;
    static constexpr long kTypeCount = 3;
    static constexpr const char* kResourceCellIdentifier = "CellViewResourceIdentifier";
    static constexpr const char* kEmptyCellIdentifier = "CellEmptyResourceIdentifier";
    static constexpr const char* kAddCellIdentifier = "CellEditResourceIdentifier";
    // Tags of the resource row's parts.
    static constexpr int kIconTag = 67, kNameTag = 68, kKeyTag = 69;

    explicit kivWorkResourcesListController(int64_t mode);

    void addNewResource(int32_t type) { addNewEntry(type); }

private:
    friend RegistryListController;

    static const std::vector<std::shared_ptr<kivWorkResource>>& entries();
    static int32_t typeOf(const kivWorkResource& resource);
    static std::shared_ptr<kivWorkResource> newEntry(int32_t type);
    static void removeEntry(const std::shared_ptr<kivWorkResource>& resource);
    std::shared_ptr<platform::ui::ViewController> editorFor(const std::shared_ptr<kivWorkResource>& resource,
                                                            bool canEdit);
    void pickEntry(kivWorkResourceSelectionDelegate& delegate, const std::shared_ptr<kivWorkResource>& resource);
    std::optional<std::string> headerText(long section);
    const char* addTextKey(long section);
    const char* emptyTextKey(long section);
    std::shared_ptr<platform::ui::TableViewCell> entryCell(platform::ui::TableView& tableView,
                                                           const std::shared_ptr<kivWorkResource>& resource);
};
