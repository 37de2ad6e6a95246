#pragma once
// The card of one material resource, shown and edited in place; it saves the resource when it
// disappears.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivMaterialResource;

class kivMaterialResourceController : public platform::ui::TableViewController {
public:
    // The card, or none while it cannot be made.
    static std::shared_ptr<kivMaterialResourceController> initWithMaterialResource(
        const std::shared_ptr<kivMaterialResource>& resource, bool canEdit);
};
