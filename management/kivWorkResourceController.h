#pragma once
// The card of one work resource, shown and edited in place; it saves the resource when it
// disappears.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivWorkResource;
namespace platform::services {
struct Contact;
}

class kivWorkResourceController : public platform::ui::TableViewController {
public:
    // The card, or none while it cannot be made.
    static std::shared_ptr<kivWorkResourceController> initWithWorkResource(
        const std::shared_ptr<kivWorkResource>& resource, bool canEdit);

    // Takes a picked contact into the resource: the link by the contact's record number, the
    // name, short name, e-mail and key only where the resource has none, a company's
    // organization name, and the photo always. Marks the resource dirty where it changed it.
    static void importContact(kivWorkResource& resource, const platform::services::Contact& contact);
};
