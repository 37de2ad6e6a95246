#include "platform/services/contacts/ContactPicker.h"

#include "platform/services/ServiceChoice.h"

namespace platform::services {
namespace {

ServiceChoice<ContactPicker>& pickerChoice() {
    static ServiceChoice<ContactPicker> c("ContactPicker", [] { return std::make_shared<ContactPicker>(); });
    return c;
}

}  // namespace

ContactPicker::ContactPicker(std::shared_ptr<ContactStore> store)
    : store_(store ? std::move(store) : ContactStore::make()) {}

void ContactPicker::present(Completion completion) { completion_ = std::move(completion); }

std::vector<Contact> ContactPicker::contacts() { return store_->contacts(); }

bool ContactPicker::pick(const std::string& identifier) {
    if (!completion_) return false;
    auto contact = store_->contactWithIdentifier(identifier);
    if (!contact) return false;
    auto done = std::move(completion_);
    completion_ = nullptr;
    done(contact);
    return true;
}

void ContactPicker::cancel() {
    if (!completion_) return;
    auto done = std::move(completion_);
    completion_ = nullptr;
    done(std::nullopt);
}

std::shared_ptr<ContactPicker> ContactPicker::make() { return pickerChoice().make(); }
void ContactPicker::setFactory(Factory factory) { pickerChoice().setFactory(std::move(factory)); }

}  // namespace platform::services
