#pragma once
// Picking one contact: a navigation screen around the searchable list of the contacts folder
// (ContactListController), shown by its owner as any screen (a popover on the tablet, over the
// owner on the phone). present() arms it and reads the contacts; a tap on a contact is pick(),
// Cancel is cancel(). The completion runs once per present(), with the contact or with nothing
// for a cancel; the owner takes the picker away in it. Tests drive a picker the same way.
#include <functional>
#include <memory>
#include <optional>

#include "platform/services/contacts/ContactStore.h"
#include "platform/ui/controllers/NavigationController.h"

namespace platform::services {

class ContactListController;

class ContactPicker : public ui::NavigationController {
public:
    using Completion = std::function<void(const std::optional<Contact>& picked)>;
    using Factory = std::function<std::shared_ptr<ContactPicker>()>;

    explicit ContactPicker(std::shared_ptr<ContactStore> store = nullptr);

    void present(Completion completion);
    bool isPresented() const { return bool(completion_); }
    // The contacts as the store reads them now.
    std::vector<Contact> contacts();
    ContactListController& list() const { return *list_; }
    // False when nothing is presented or the identifier names no contact.
    bool pick(const std::string& identifier);
    void cancel();

    static std::shared_ptr<ContactPicker> make();
    static void setFactory(Factory factory);

private:
    void answer(const std::optional<Contact>& picked);

    std::shared_ptr<ContactStore> store_;
    std::shared_ptr<ContactListController> list_;
    Completion completion_;
};

}  // namespace platform::services
