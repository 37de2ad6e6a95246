// libFuzzer entry point for the contact readers (card files and the record-number file).
// Not part of the normal build: configure with -DPLENVIO_FUZZERS=ON and clang as the
// compiler (see tests/CMakeLists.txt). The test suite runs a bounded, seeded form of the
// same fuzzing (tests/services/ContactReaderFuzzTest.cpp).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/services/contacts/ContactRecords.h"
#include "platform/services/contacts/VCard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::services::parseVCards(text);
    // The same text in two pieces, cut where its first byte says.
    platform::services::VCardReader reader;
    const std::size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    reader.feed(text.substr(0, cut));
    reader.feed(text.substr(cut));
    reader.finish();
    platform::services::ContactRecords::parse(text);
    return 0;
}
