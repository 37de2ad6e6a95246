#pragma once
// The people the application can link to: the vCard files (".vcf") of the contacts folder,
// read again at each call. A contact's identifier is its card's UID; a card without one is
// known by what it holds (its name and first e-mail address, "card:Given Family <a@b>"),
// never by its place in the file. Each contact also has an integer record path (recordID)
// that stays the same across launches: the mapping from identifiers is kept in the
// configuration folder, and a number once given is never given to another contact. A link
// whose card cannot be found again is missing (nothing, and a warning in the log), never
// another person.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/contacts/Contact.h"

namespace platform::services {

// User-defaults key of the folder of vCard files; absent: "Contacts" in the data folder.
inline constexpr const char* kContactsFolderKey = "zendrak.Plenvio:contacts_folder";

class ContactStore {
public:
    using Factory = std::function<std::shared_ptr<ContactStore>()>;

    // `folder` empty: the folder of the settings.
    explicit ContactStore(std::string folder = {});

    std::string folder() const;
    // Every contact, ordered by family, given and middle name in the current locale's
    // collation; cards that cannot be read are logged and left out.
    std::vector<Contact> contacts();
    std::optional<Contact> contactWithIdentifier(const std::string& identifier);
    // Nothing for kNoContactRecord, 0 or an unknown number.
    std::optional<Contact> contactWithRecordID(std::int32_t recordID);

    static std::shared_ptr<ContactStore> make();
    static void setFactory(Factory factory);

private:
    std::string folder_;
};

}  // namespace platform::services
