#pragma once
// Picking one contact: the screen that shows the picker lists contacts() and reports the
// user's choice through pick() or cancel(); the completion runs once, with the contact or
// with nothing for a cancel. Tests drive a picker the same way.
#include <functional>
#include <memory>
#include <optional>

#include "platform/services/contacts/ContactStore.h"

namespace platform::services {

class ContactPicker {
public:
    using Completion = std::function<void(const std::optional<Contact>& picked)>;
    using Factory = std::function<std::shared_ptr<ContactPicker>()>;

    explicit ContactPicker(std::shared_ptr<ContactStore> store = nullptr);

    void present(Completion completion);
    bool isPresented() const { return bool(completion_); }
    std::vector<Contact> contacts();
    // False when nothing is presented or the identifier names no contact.
    bool pick(const std::string& identifier);
    void cancel();

    static std::shared_ptr<ContactPicker> make();
    static void setFactory(Factory factory);

private:
    std::shared_ptr<ContactStore> store_;
    Completion completion_;
};

}  // namespace platform::services
