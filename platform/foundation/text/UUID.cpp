/*
 * Wraps libuuid so that identifiers are made, parsed and printed as values, with failure shown by
 * an empty optional.
 */
#include "platform/foundation/text/UUID.h"

#include <uuid/uuid.h>

namespace platform {

UUID UUID::make() {
    UUID u;
    uuid_generate_random(u.bytes.data());
    return u;
}

std::optional<UUID> UUID::parse(std::string_view text) {
    // uuid_parse wants a NUL-terminated string of exactly this shape.
    if (text.size() != 36) return std::nullopt;
    char buf[37];
    text.copy(buf, 36);
    buf[36] = '\0';
    UUID u;
    if (uuid_parse(buf, u.bytes.data()) != 0) return std::nullopt;
    return u;
}

std::string UUID::string() const {
    char buf[37];
    // libuuid writes 36 characters and a NUL; the count below leaves the NUL out.
    uuid_unparse_upper(bytes.data(), buf);
    return std::string(buf, 36);
}

}  // namespace platform
