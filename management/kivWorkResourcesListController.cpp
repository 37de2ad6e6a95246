/*
 * Supplies what the generic registry list needs to know about work resources: where the entries
 * live, how one is created, removed, edited, reported and shown, and which texts belong to a
 * section. The base template takes this class as its own parameter and is its friend, so it can
 * reach these private hooks without virtual calls. The entries are kept by kivWorkResource, not by
 * the controller.
 */
#include "management/kivWorkResourcesListController.h"

#include "core/kivWorkResource.h"
#include "management/RegistryListController_impl.h"
#include "management/kivWorkResourceController.h"
#include "management/kivWorkResourceIconView.h"
#include "scheduling/calendars/kivCalendar.h"

// Generates the template's members in this file, where the impl header and the full
// kivWorkResource type are both included.
template class RegistryListController<kivWorkResourcesListController, kivWorkResource,
                                      kivWorkResourceSelectionDelegate>;

namespace work_resources_list {
// The three tables are indexed by section, 0 to 2, and must keep the same order and kTypeCount
// entries each. Headers are also the keys given to platform::localized, so rewording one changes
// the lookup.
constexpr const char* kHeaders[] = {"Humans", "Equipments", "Companyes"};
constexpr const char* kEmptyTexts[] = {"No humans listed", "No equipment listed", "No companyes listed"};
constexpr const char* kAddTexts[] = {"Add human resource", "Add new equipment", "Add new company"};
}  // namespace work_resources_list

kivWorkResourcesListController::kivWorkResourcesListController(int64_t mode)
    : RegistryListController(mode, "Work resources", "Select work resource") {}

const std::vector<std::shared_ptr<kivWorkResource>>& kivWorkResourcesListController::entries() {
    return kivWorkResource::workResources();
}

int32_t kivWorkResourcesListController::typeOf(const kivWorkResource& resource) { return resource.resourceType(); }

std::shared_ptr<kivWorkResource> kivWorkResourcesListController::newEntry(int32_t type) {
    // Kind and calendar are set before the resource is registered, so it never enters the registry
    // half filled.
    auto resource = kivWorkResource::create();
    resource->setResourceType(type);
    resource->setCalendar(kivCalendar::defaultCalendar());
    kivWorkResource::addWorkResource(resource);
    return resource;
}

void kivWorkResourcesListController::removeEntry(const std::shared_ptr<kivWorkResource>& resource) {
    kivWorkResource::deleteWorkResource(resource);
}

std::shared_ptr<platform::ui::ViewController> kivWorkResourcesListController::editorFor(
    const std::shared_ptr<kivWorkResource>& resource, bool canEdit) {
    return kivWorkResourceController::initWithWorkResource(resource, canEdit);
}

void kivWorkResourcesListController::pickEntry(kivWorkResourceSelectionDelegate& delegate,
                                               const std::shared_ptr<kivWorkResource>& resource) {
    delegate.selectedWorkResource(resource);
}

std::optional<std::string> kivWorkResourcesListController::headerText(long section) {
    // A section outside the table falls back to the first header: 3 or -1 gives "Humans".
    const long s = section >= 0 && section < kTypeCount ? section : 0;
    return platform::localized(work_resources_list::kHeaders[s]);
}

const char* kivWorkResourcesListController::addTextKey(long section) { return work_resources_list::kAddTexts[section]; }

const char* kivWorkResourcesListController::emptyTextKey(long section) {
    return work_resources_list::kEmptyTexts[section];
}

std::shared_ptr<platform::ui::TableViewCell> kivWorkResourcesListController::entryCell(
    platform::ui::TableView& tableView, const std::shared_ptr<kivWorkResource>& resource) {
    // The setter is passed as a member pointer for the shared cell helper to use; it requests the
    // icon's redraw itself.
    return iconEntryCell(tableView, kResourceCellIdentifier, resource, &kivWorkResourceIconView::setWorkResource, kIconTag, kNameTag,
                         kKeyTag);
}
