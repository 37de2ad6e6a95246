// libFuzzer entry point for the calendar file reader. Not part of the normal build: configure
// with -DPLENVIO_FUZZERS=ON and clang as the compiler (see tests/CMakeLists.txt). The test
// suite runs a bounded, seeded form of the same fuzzing
// (tests/services/CalendarReaderFuzzTest.cpp).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/services/calendar/IcsCalendarStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::services::IcsCalendarStore::readItems(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
