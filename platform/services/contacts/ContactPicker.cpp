/*
 * Puts the contact list into a navigation controller and hands the chosen contact to a completion.
 * present() stores the completion and starts the list's loading. A tapped row, Cancel, pick() and
 * cancel() all lead to answer(), which gives up the completion as it calls it, so further answers
 * do nothing until the next present().
 */
#include "platform/services/contacts/ContactPicker.h"

#include "platform/services/ServiceChoice.h"
#include "platform/services/contacts/ContactListController.h"

namespace platform::services {
namespace {

ServiceChoice<ContactPicker>& pickerChoice() {
    static ServiceChoice<ContactPicker> c("ContactPicker", [] { return std::make_shared<ContactPicker>(); });
    return c;
}

}  // namespace

ContactPicker::ContactPicker(std::shared_ptr<ContactStore> store)
    : NavigationController(std::make_shared<ContactListController>()),
      store_(store ? std::move(store) : ContactStore::make()),
      list_(std::static_pointer_cast<ContactListController>(viewControllers().front())) {
    setPreferredContentSize(ContactListController::kContentSize);
    // The list lives inside this picker, so `this` outlives its callbacks.
    list_->onPick = [this](const Contact& c) { answer(c); };
    list_->onCancel = [this] { cancel(); };
}

void ContactPicker::present(Completion completion) {
    completion_ = std::move(completion);
    list_->load(store_->folder());
}

std::vector<Contact> ContactPicker::contacts() { return store_->contacts(); }

bool ContactPicker::pick(const std::string& identifier) {
    if (!completion_) return false;
    // The list's contacts are tried first; the store is asked when the list is still loading or
    // lacks the identifier.
    for (const auto& c : list_->contacts())
        if (c.identifier == identifier) {
            // The call converts c into a temporary optional, a copy that stays valid if the
            // completion lets the list go.
            answer(c);
            return true;
        }
    auto contact = store_->contactWithIdentifier(identifier);
    if (!contact) return false;
    answer(contact);
    return true;
}

void ContactPicker::cancel() { answer(std::nullopt); }

void ContactPicker::answer(const std::optional<Contact>& picked) {
    if (!completion_) return;
    // The owner may let go of the picker in its answer.
    auto keep = shared_from_this();
    // The member is cleared before the call, so a completion that calls present() again keeps its
    // new completion, and one that calls cancel() isn't called twice.
    auto done = std::move(completion_);
    completion_ = nullptr;
    done(picked);
}

std::shared_ptr<ContactPicker> ContactPicker::make() { return pickerChoice().make(); }
void ContactPicker::setFactory(Factory factory) { pickerChoice().setFactory(std::move(factory)); }

}  // namespace platform::services
