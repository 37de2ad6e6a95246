// A picked contact taken into a work resource. Fields the resource already has are kept; a
// contact photo always replaces the picture. Emptied texts are stored as none.
#include <string>

#include "core/kivWorkResource.h"
#include "management/kivWorkResourceController.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/files/JpegDecoder.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/Strings.h"
#include "platform/services/contacts/Contact.h"
#include "platform/ui/text/TextBoundaries.h"

namespace work_resource_contacts {

bool isBlank(const OptString& s) { return !s || s->empty(); }

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The first character (grapheme) of a name, never a part of one: "小" of "小龙".
std::string initialOf(const std::string& name) { return name.substr(0, platform::ui::text::nextCharacter(name, 0)); }

// "G. M. Family" from given, middle and family names; "G." for a lone given name. A name in a
// script without capital letters (王小明) takes no initials: it is kept as written.
std::string shortNameOf(const platform::services::Contact& c) {
    if (platform::startsWithUncasedLetter(c.givenName) || platform::startsWithUncasedLetter(c.middleName))
        return trimmed(c.displayName());
    std::string s = c.familyName;
    if (!c.middleName.empty()) s = initialOf(c.middleName) + ". " + s;
    if (!c.givenName.empty()) s = initialOf(c.givenName) + ". " + s;
    return trimmed(s);
}

std::optional<platform::Image> photoOf(const std::vector<uint8_t>& bytes) {
    if (platform::looksLikeJPEG(bytes)) return platform::decodeJPEG(bytes);
    return platform::Image::fromPNG(bytes);
}

}  // namespace work_resource_contacts

void kivWorkResourceController::importContact(kivWorkResource& r, const platform::services::Contact& c) {
    using work_resource_contacts::isBlank;
    r.setAddressBookPersonID(c.recordID);
    platform::log::info("ID:" + std::to_string(c.recordID));
    if (r.resourceType() == WorkResourceCompany && isBlank(r.name())) {
        r.setName(c.organizationName.empty() ? OptString() : OptString(c.organizationName));
        r.setIsNeedSave(true);
    }
    if (isBlank(r.name())) {
        // The card's own formatted name when it has one: joining given and family names puts
        // a name written family first (张伟) the wrong way round.
        const std::string joined = c.displayName();
        r.setName(joined.empty() ? OptString() : OptString(joined));
        r.setIsNeedSave(true);
    }
    if (isBlank(r.shortName())) {
        r.setShortName(work_resource_contacts::shortNameOf(c));
        r.setIsNeedSave(true);
    }
    if (isBlank(r.eMail()) && !c.emailAddresses.empty()) {
        r.setEMail(c.emailAddresses.front());
        r.setIsNeedSave(true);
    }
    if (isBlank(r.key())) {
        if (!isBlank(r.eMail()))
            r.setKey(r.eMail());
        else if (!isBlank(r.shortName()))
            r.setKey(r.shortName());
        else if (!isBlank(r.name()))
            r.setKey(r.name());
        r.setIsNeedSave(true);
    }
    if (c.imageDataAvailable()) {
        if (auto photo = work_resource_contacts::photoOf(c.imageData))
            r.setIcon(std::make_shared<platform::Image>(std::move(*photo)));
        r.setIsNeedSave(true);
    }
}
