/*
 * Supplies the material-resource side of the shared registry list: where entries come from and how
 * they are grouped, created, removed, opened, picked and drawn. The class keeps no list of its
 * own; additions and removals go straight to the static registry of kivMaterialResource.
 */
#include "management/kivMaterialResourcesListController.h"

#include "core/kivMaterialResource.h"
#include "management/RegistryListController_impl.h"
#include "management/kivMaterialResourceController.h"
#include "management/kivMaterialResourceIconView.h"

// The explicit instantiation emits the base template's members here, where its _impl header is
// included, so other units can do with the plain header.
template class RegistryListController<kivMaterialResourcesListController, kivMaterialResource,
                                      kivMaterialResourcesSelectionDelegate>;

kivMaterialResourcesListController::kivMaterialResourcesListController(int64_t mode)
    : RegistryListController(mode, "Material resources", "Select material resource") {}

const std::vector<std::shared_ptr<kivMaterialResource>>& kivMaterialResourcesListController::entries() {
    return kivMaterialResource::materialResources();
}

int32_t kivMaterialResourcesListController::typeOf(const kivMaterialResource& resource) {
    return resource.resourceType();
}

std::shared_ptr<kivMaterialResource> kivMaterialResourcesListController::newEntry(int32_t type) {
    auto resource = kivMaterialResource::create();
    // The type is set before the resource joins the registry, so typeOf can already group it when
    // it becomes an entry; the save flag marks it as unsaved from the start.
    resource->setResourceType(type);
    resource->setIsNeedSave(true);
    kivMaterialResource::addMtResource(resource);
    return resource;
}

void kivMaterialResourcesListController::removeEntry(const std::shared_ptr<kivMaterialResource>& resource) {
    kivMaterialResource::deleteMtResource(resource);
}

std::shared_ptr<platform::ui::ViewController> kivMaterialResourcesListController::editorFor(
    const std::shared_ptr<kivMaterialResource>& resource, bool canEdit) {
    return kivMaterialResourceController::initWithMaterialResource(resource, canEdit);
}

void kivMaterialResourcesListController::pickEntry(kivMaterialResourcesSelectionDelegate& delegate,
                                                   const std::shared_ptr<kivMaterialResource>& resource) {
    delegate.selectedMaterialResource(resource);
}

std::optional<std::string> kivMaterialResourcesListController::headerText(long section) {
    // The section index is used directly as the type code: section 2 is headed by the name of type
    // 2.
    return kivMaterialResource::mtResourceTypeName(static_cast<int32_t>(section));
}

std::shared_ptr<platform::ui::TableViewCell> kivMaterialResourcesListController::entryCell(
    platform::ui::TableView& tableView, const std::shared_ptr<kivMaterialResource>& resource) {
    return iconEntryCell(tableView, kResourceCellIdentifier, resource, &kivMaterialResourceIconView::setMtResource,
                         kIconTag, kNameTag, kKeyTag);
}
