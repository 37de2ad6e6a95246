// The exchange document's in-place reader against nlohmann-json's parser, which the importer
// used before it: the same texts taken and refused (the byte-order mark, UTF-8, escapes,
// surrogates, numbers, a NUL byte after the document), values built alike to their number
// types, and a value passed over measured exactly as building it measures it.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "exchange/LntDocumentStream.h"
#include "exchange/LntJsonReader.h"
#include "tests/common/TypedJson.h"

namespace exchangetest {
namespace {

using lntjson::Json;
using namespace std::string_literals;

struct Read {
    Json value;
    std::uint64_t built = 0, passed = 0;  // the measures of building and of passing over
};

// The whole text as one document, built and passed over; nothing when the reader refuses it.
std::optional<Read> readWhole(const std::string& text) {
    Read read;
    std::optional<bool> took;
    for (const bool build : {true, false}) {
        LntJsonReader reader(text, 0);
        LntJsonReader::Measure measure;
        try {
            reader.skipByteOrderMark();
            if (build) {
                read.value = reader.build(&measure);
            } else {
                reader.skip(&measure);
            }
            reader.end();
        } catch (const LntJsonReader::NotJson&) {
            EXPECT_NE(took, std::optional<bool>(true)) << "built but not passed over";
            took = false;
            continue;
        }
        EXPECT_NE(took, std::optional<bool>(false)) << "passed over but not built";
        took = true;
        (build ? read.built : read.passed) = measure.bytes;
    }
    if (!*took) return std::nullopt;
    return read;
}

TEST(LntJsonReader, TakesAndBuildsWhatTheParserTakesAndBuilds) {
    const std::string texts[] = {
        // taken
        "{}", " [ ] ", "\xEF\xBB\xBF{\"a\":[1]}", "{}\n\t\r ", "{\"a\":1}\0trailing"s, "null", "\"\"",
        R"([0,-0,1,-1,1.5,-0.0,1e3,1E-2,2.5e+2,123456789])",
        R"([18446744073709551615,18446744073709551616,-9223372036854775808,-9223372036854775809,-1e-400,1e308])",
        R"([1.7976931348623157e308,0.00001e312,)" + std::string(300, '9') + "]",
        R"(["\u00e9\ud83d\ude00 \"\\\/\b\f\n\r\t","\u0000","\uDBFF\uDFFF"])",
        "[\"\xC3\xA9\xF0\x9F\x98\x80\x7F\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF\xE0\xA0\x80\xF0\x90\x80\x80\"]",
        R"({"a":1,"a":{"b":[null,true,false,{"c":[]}]},"\u0061":"last"})", R"([[[[]],{}],[{"x":{"y":[[]]}}]])",
        // refused
        "", " ", "\0{}"s, "\xEF\xBB", "\xEF\xBB\xBF", "{", "[", "]", "}", "{}{}", "{}}", "[1,]", "[,1]", "[1,,2]",
        "[1 2]", R"({"a":1,})", R"({"a" 1})", R"({a:1})", R"({"a":1 "b":2})", R"({"a":})", R"({,})", "[01]",
        "[1.]", "[.5]", "[-]", "[-a]", "[1e]", "[1e+]", "[+1]", "[0x1]", "[NaN]", "[Infinity]", "[-Infinity]", "tru",
        "nul", "falsey", "[true false]", "[\0]"s, "[\"a\0\"]"s, "\"\x1F\"", "\"\xC0\x80\"", "\"\xC1\xBF\"",
        "\"\xED\xA0\x80\"", "\"\xE0\x9F\xBF\"", "\"\xF0\x8F\xBF\xBF\"", "\"\xF4\x90\x80\x80\"", "\"\xF5\x80\x80\x80\"",
        "\"\x80\"", "\"\xE2\x82\"", "\"\xE2\x82", R"("\uD800")", R"("\uDC00")", R"("\uD800\u0041")", R"("\uD800\n")",
        "[1e400]", "[-1e309]", "[1.797693134862316e308]", "[1" + std::string(400, '0') + "]", R"("\u12G4")", R"("\u12")", R"("\q")", "\"abc", "\"\\", "1 x", "[1]x", "{\"a\":1}\n,",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        const bool parsed = Json::accept(text);
        const auto read = readWhole(text);
        ASSERT_EQ(read.has_value(), parsed);
        if (!parsed) continue;
        EXPECT_EQ(plenvio_test::typedJson(read->value), plenvio_test::typedJson(Json::parse(text)));
        EXPECT_EQ(read->built, read->passed);
    }
}

// The same over texts mutated at random from one that has every kind of value (a fixed seed): a
// byte changed to one that matters to the rules, dropped, or doubled.
TEST(LntJsonReader, AgreesWithTheParserOnMutatedTexts) {
    const std::string seed = "\xEF\xBB\xBF" R"( {"a":[0,-1,2.5e-3,18446744073709551616,true,false,null],)"
                             R"("b\u00e9":{"c":"x\"\\\/\b\f\n\r\t\ud83d\ude00\u0041","d":[]},"e":")"
                             "\xC3\xA9\xF0\x9F\x98\x80\"} ";
    const char specials[] = {'{', '}', '[', ']', ',', ':', '"', '\\', '-', '+', '.', 'e', '0', '1', 'u', 'D', 'n',
                             't', ' ', '\0', '\x1F', '\x7F', '\x80', '\xBF', '\xC3', '\xED', '\xEF', '\xF4'};
    ASSERT_TRUE(Json::accept(seed));
    std::mt19937 rng(20261217);
    int taken = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = seed;
        for (int edits = 1 + static_cast<int>(rng() % 3); edits > 0 && !text.empty(); --edits) {
            const size_t at = rng() % text.size();
            switch (rng() % 3) {
                case 0: text[at] = specials[rng() % sizeof specials]; break;
                case 1: text.erase(at, 1); break;
                default: text.insert(at, 1, text[at]); break;
            }
        }
        SCOPED_TRACE(testing::PrintToString(text));
        const auto read = readWhole(text);
        ASSERT_EQ(read.has_value(), Json::accept(text));
        if (!read) continue;
        ++taken;
        ASSERT_EQ(plenvio_test::typedJson(read->value), plenvio_test::typedJson(Json::parse(text)));
        ASSERT_EQ(read->built, read->passed);
    }
    EXPECT_GT(taken, 100);
}

// What a value read whole takes: each value, container and member as its kind, texts only
// by their kind; past the bound the reading stops before it is done.
TEST(LntJsonReader, MeasuresTheStructureOfWhatItReadsAndStopsAtTheBound) {
    using R = LntJsonReader;
    const auto text = [](const std::string& t) { return readWhole(t)->built; };
    EXPECT_EQ(text("[0,0,0]"), R::kValueBytes + R::kArrayBytes + 3 * R::kValueBytes);
    EXPECT_EQ(text(R"({"a":"x","b":{}})"), R::kValueBytes + R::kObjectBytes + 2 * R::kMemberBytes +
                                             R::kValueBytes + R::kStringBytes + R::kValueBytes + R::kObjectBytes);
    // A text takes its kind's share whatever its length.
    EXPECT_EQ(text('"' + std::string(100000, 'x') + '"'), text("\"x\""));

    std::string zeros = "[0";
    for (int i = 0; i < 999; ++i) zeros += ",0";
    zeros += "]";
    const std::uint64_t whole = text(zeros);
    for (const bool build : {true, false}) {
        LntJsonReader reader(zeros, 0);
        LntJsonReader::Measure measure{0, whole - 1};
        EXPECT_THROW(build ? (void)reader.build(&measure) : reader.skip(&measure), LntJsonReader::TooLarge);
        EXPECT_LT(reader.position(), zeros.size());
    }
}

// A document that is no JSON is refused with the parser's own words, wherever the first parse
// meets the fault.
TEST(LntJsonReader, ADocumentThatIsNoJsonIsRefusedInTheParsersWords) {
    for (const std::string text : {R"({"diagrams":[{"objects":[{"id":"a"},]}]})", R"({"calendars":[{"name":"\q"}]})",
                                   R"({"diagrams":[]} x)"}) {
        SCOPED_TRACE(text);
        std::string expected;
        try {
            EXPECT_FALSE(Json::parse(text).is_discarded());
        } catch (const Json::parse_error& e) {
            expected = e.what();
        }
        ASSERT_FALSE(expected.empty());
        lntstream::Limits limits{100, {}};
        try {
            lntstream::scan(text, limits);
            ADD_FAILURE() << "taken";
        } catch (const Json::parse_error& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
}

}  // namespace
}  // namespace exchangetest
