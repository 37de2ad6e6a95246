// libFuzzer entry point for the exchange document's JSON reader: each input is one document
// text. The in-place reader must take and refuse the texts nlohmann-json's parser takes and
// refuses, build the same values to their number types, and measure a value it passes over as
// it measures it built; and when the first parse of the import takes a document within small
// bounds, the second must read all of it within them (the first refuses what the second would
// hold). Not part of the normal build (see ExchangeFileFuzzer.cpp); corpus/ExchangeTextFuzzer
// holds its seeds. The test suite runs a seeded form of the comparison
// (tests/exchange/LntJsonReaderTest.cpp).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "exchange/LntDocumentStream.h"
#include "exchange/LntJsonReader.h"
#include "tests/common/TypedJson.h"

namespace {

[[noreturn]] void found(const char* what) {
    std::fprintf(stderr, "mismatch: %s\n", what);
    std::abort();
}

// The reader's verdict on the whole text, building (`build`) or passing over; the measure and
// the value built.
bool readWhole(std::string_view text, bool build, std::uint64_t& measured, lntjson::Json& value) {
    LntJsonReader reader(text, 0);
    LntJsonReader::Measure measure;
    try {
        reader.skipByteOrderMark();
        if (build) {
            value = reader.build(&measure);
        } else {
            reader.skip(&measure);
        }
        reader.end();
    } catch (const LntJsonReader::NotJson&) {
        return false;
    }
    measured = measure.bytes;
    return true;
}

void bothParses(std::string_view text) {
    lntstream::Limits limits{64, {}};
    limits.valueBytes = 2048;
    lntstream::Outline outline;
    try {
        outline = lntstream::scan(text, limits);
    } catch (const lntjson::Json::exception&) {
        return;
    } catch (const lntstream::PastTheBound&) {
        return;
    } catch (const lntstream::TooLarge&) {
        return;
    }
    // Taken: the second parse reads every list and diagram within the same bounds.
    const auto none = [](const lntjson::Json&) {};
    try {
        for (const auto* list : {&outline.calendars, &outline.locations, &outline.materials, &outline.workResources})
            lntstream::forEachElement(text, *list, limits, none);
        for (const auto& span : outline.spans)
            if (span.begin != span.end) lntstream::decodeDiagram(text, span, limits, none, none);
    } catch (const lntstream::PastTheBound&) {
        found("the second parse passed the bound on records");
    } catch (const lntstream::TooLarge&) {
        found("the second parse held a value the first did not refuse");
    } catch (const lntjson::Json::exception&) {
        found("the second parse met no JSON where the first took it");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::uint64_t built = 0, passed = 0;
    lntjson::Json value, unused;
    const bool took = readWhole(text, true, built, value);
    if (readWhole(text, false, passed, unused) != took) found("building and passing over disagree");
    if (took != lntjson::Json::accept(text)) found("the reader and the parser disagree on the text");
    if (took) {
        if (built != passed) found("building and passing over measure differently");
        if (plenvio_test::typedJson(value) != plenvio_test::typedJson(lntjson::Json::parse(text)))
            found("the reader built another value than the parser");
    }
    bothParses(text);
    return 0;
}
