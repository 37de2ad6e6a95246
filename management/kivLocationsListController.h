#pragma once
// The location registry by type (geographical places, information locations, logical
// positions), as the managing screen or as the picker of an object's location or destination
// (management/RegistryListController.h: modes, rows, picks). Mode bit 2: the pick is a
// destination. A location row shows the location's role pictograms at its right end.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "management/RegistryListController.h"

class kivLocation;

// What a screen that asks for a pick is told; it pops the list itself.
class kivLocationsSelectionDelegate {
public:
    virtual ~kivLocationsSelectionDelegate() = default;
    virtual void selectedLocation(const std::shared_ptr<kivLocation>& location, bool destination) = 0;
};

class kivLocationsListController
    : public RegistryListController<kivLocationsListController, kivLocation, kivLocationsSelectionDelegate> {
public:
    static constexpr int64_t kDestinationBit = 2;
    // What the inspector passes: the object's own location, or its destination.
    static constexpr int64_t kModeSource = 0;
    static constexpr int64_t kModeDestination = kDestinationBit;
    static constexpr long kTypeCount = 3;
    static constexpr const char* kLocationCellIdentifier = "LocationCell";
    static constexpr const char* kAddCellIdentifier = "LocationAddCell";
    static constexpr const char* kEmptyCellIdentifier = "LocationEmptyCell";
    // Tags of the location row's parts.
    static constexpr int kIconTag = 101, kRolesTag = 102, kNameTag = 103, kKeyTag = 104;

    explicit kivLocationsListController(int64_t mode);

    void addNewLocation(int32_t type) { addNewEntry(type); }

private:
    friend RegistryListController;

    static const std::vector<std::shared_ptr<kivLocation>>& entries();
    static int32_t typeOf(const kivLocation& location);
    static std::shared_ptr<kivLocation> newEntry(int32_t type);
    static void removeEntry(const std::shared_ptr<kivLocation>& location);
    std::shared_ptr<platform::ui::ViewController> editorFor(const std::shared_ptr<kivLocation>& location, bool canEdit);
    void pickEntry(kivLocationsSelectionDelegate& delegate, const std::shared_ptr<kivLocation>& location);
    std::optional<std::string> headerText(long section);
    const char* addTextKey(long section);
    const char* emptyTextKey(long) { return "No locations listed"; }
    std::shared_ptr<platform::ui::TableViewCell> entryCell(platform::ui::TableView& tableView,
                                                           const std::shared_ptr<kivLocation>& location);
};
