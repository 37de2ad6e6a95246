// The exchange document read and written without holding its records as a tree: the outline
// the first parse keeps, the records the second hands out one at a time (the last of a member
// named twice, as a tree would keep it), an import of such documents, which takes what the
// document's last members hold, and the export's text, written a record at a time exactly as a
// dump of the whole document writes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/LntDocumentStream.h"
#include "tests/common/LargeDocuments.h"
#include "tests/exchange/ExchangeTestSupport.h"

namespace exchangetest {
namespace {

using lntjson::Json;

// What the second parse of each diagram hands out: the "id" of each record, objects as "o:",
// links as "l:", in the order handed, and the diagram's own members as it answers them.
struct Decoded {
    std::vector<std::string> records;
    std::vector<Json> members;
};

Decoded decodeAll(const std::string& text, const std::vector<lntstream::DiagramSpan>& spans) {
    Decoded out;
    lntstream::Limits limits{1000, {}};
    auto name = [&](const char* kind) {
        return [&out, kind](const Json& e) {
            out.records.push_back(kind + (e.is_object() && e.contains("id") ? e["id"].dump() : e.dump()));
        };
    };
    for (const auto& span : spans) {
        if (span.begin == span.end) continue;
        out.members.push_back(lntstream::decodeDiagram(text, span, limits, name("o:"), name("l:")));
    }
    return out;
}

TEST(LntDocumentStream, TheOutlineKeepsWhatTheChecksReadAndTheRecordsComeOneByOne) {
    struct Case {
        const char* what;
        std::string document;
        const char* outline;                 // the first parse's outline
        std::vector<std::string> records;    // handed out, in order
        const char* members;                 // the diagrams' own members, as an array
    };
    const Case cases[] = {
        {"the program's own order: links before objects, registries kept whole",
         R"({"calendars":[{"id":"c"}],"diagrams":[{"id":"d","links":[{"id":1},{"id":2}],"name":"D",
            "objects":[{"id":"a","name":"A","inner_diagrams":["e"]},{"id":"b"}]},{"id":"e","objects":[]}],
            "resources":{"work_resources":[{"id":"w"}]},"other":[1,2]})",
         R"({"calendars":[{"id":"c"}],"diagrams":[{"id":"d","name":"D","objects":[{"inner_diagrams":["e"]},null]},
            {"id":"e","objects":[]}],"resources":{"work_resources":[{"id":"w"}]}})",
         {"l:1", "l:2", "o:\"a\"", "o:\"b\""},
         R"([{"id":"d","name":"D"},{"id":"e"}])"},
        {"a list named twice: the last one is read, an earlier one only counted",
         R"({"diagrams":[{"objects":[{"id":"x","inner_diagrams":["q"]}],"links":[{"id":7}],
            "objects":[{"id":"y"},3],"links":"none"}]})",
         R"({"diagrams":[{"objects":[null,null]}]})",
         {"o:\"y\"", "o:3"},
         R"([{}])"},
        {"diagrams named twice, and elements that are no diagram",
         R"({"diagrams":[{"id":"old","objects":[{"id":"z"}]}],"diagrams":[5,{"id":"new","objects":[{"id":"n"}]},[{}]]})",
         R"({"diagrams":[null,{"id":"new","objects":[null]},null]})",
         {"o:\"n\""},
         R"([{"id":"new"}])"},
        {"lists that are no arrays",
         R"({"diagrams":[{"objects":{"id":"a"},"links":{"id":1},"inner":{"objects":[{"id":"b"}]}}]})",
         R"({"diagrams":[{"inner":{"objects":[{"id":"b"}]},"objects":null}]})",
         {},
         R"([{"inner":{"objects":[{"id":"b"}]}}])"},
        {"a document that is no object",
         R"([{"diagrams":[{"objects":[{"id":"a"}]}]}])",
         "null",
         {},
         "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lntstream::Limits limits{1000, {}};
        std::vector<lntstream::DiagramSpan> spans;
        EXPECT_EQ(lntstream::scan(c.document, limits, spans), Json::parse(c.outline));
        const Decoded decoded = decodeAll(c.document, spans);
        EXPECT_EQ(decoded.records, c.records);
        EXPECT_EQ(Json(decoded.members), Json::parse(c.members));
    }
}

// Each record is handed out as soon as it is whole: the second of a list is not yet parsed when
// the first is handed (so a list never stands whole), and both parses stop past the bound
// before the record past it is built.
TEST(LntDocumentStream, RecordsAreHandedAsTheyEndAndTheBoundStopsBoth) {
    const std::string text = R"({"diagrams":[{"objects":[{"id":"a"},{"id":"b"},{"id":"c"}],"links":[{"id":1}]}]})";
    lntstream::Limits wide{10, {}};
    std::vector<lntstream::DiagramSpan> spans;
    lntstream::scan(text, wide, spans);
    ASSERT_EQ(spans.size(), 1u);
    struct Stop {};
    std::vector<std::string> seen;
    const std::string cut = text.substr(0, spans[0].objectsAt + 11) + "<not yet parsed>";
    lntstream::DiagramSpan cutSpan = spans[0];
    cutSpan.end = cut.size();
    EXPECT_THROW(lntstream::decodeDiagram(
                     cut, cutSpan, wide,
                     [&](const Json& e) {
                         seen.push_back(e["id"]);
                         throw Stop{};
                     },
                     [](const Json&) {}),
                 Stop);
    EXPECT_EQ(seen, std::vector<std::string>{"a"});

    for (const uint64_t bound : {uint64_t{3}, uint64_t{4}}) {
        SCOPED_TRACE(bound);
        lntstream::Limits limits{bound, {}};
        std::vector<lntstream::DiagramSpan> counted;
        if (bound < 4) {
            EXPECT_THROW(lntstream::scan(text, limits, counted), lntstream::PastTheBound);
        } else {
            EXPECT_NO_THROW(lntstream::scan(text, limits, counted));
        }
        // The second parse keeps the bound on what it decodes, whatever the first found.
        lntstream::Limits decoding{bound, {}};
        size_t handed = 0;
        auto count = [&](const Json&) { ++handed; };
        if (bound < 4) {
            EXPECT_THROW(lntstream::decodeDiagram(text, spans[0], decoding, count, count), lntstream::PastTheBound);
            EXPECT_EQ(handed, bound);
        } else {
            lntstream::decodeDiagram(text, spans[0], decoding, count, count);
            EXPECT_EQ(handed, 4u);
        }
    }
}

using LntDocumentImportTest = ExchangeTest;

// An import reads what the document's last members hold: the objects of the last list only,
// links named before the objects they join, and a drill-down claimed only by an object read.
TEST_F(LntDocumentImportTest, AnImportTakesTheLastMembersOfADocument) {
    const std::string text = R"({"diagrams":[
        {"id":"root","name":"Root",
         "links":[{"from_id":"p","to_id":"q","points":[[10,10],[50,10]]}],
         "objects":[{"id":"ghost","inner_diagrams":["inner"]}],
         "objects":[{"id":"p","name":"P","boundaries":[10,10,150,100]},
                    {"id":"q","name":"Q","boundaries":[300,10,150,100],"inner_diagrams":["inner"]}]},
        {"id":"inner","name":"Inner","objects":[{"id":"r","name":"R","boundaries":[10,10,150,100]}]}]})";
    kivLntArchiver archiver(lntPath(), true);
    auto root = archiver.importText(text);
    ASSERT_TRUE(root) << archiver.errorMessage();
    ASSERT_EQ(root->kivObjects().size(), 2u);
    EXPECT_EQ(root->kivObjects()[0]->name(), "P");
    ASSERT_EQ(root->kivLinks().size(), 1u);
    EXPECT_EQ(root->kivLinks()[0]->from(), root->kivObjects()[0]);
    EXPECT_EQ(root->kivLinks()[0]->to(), root->kivObjects()[1]);
    auto inner = root->kivObjects()[1]->drillDown();
    ASSERT_TRUE(inner);
    ASSERT_EQ(inner->kivObjects().size(), 1u);
    EXPECT_EQ(inner->kivObjects()[0]->name(), "R");
}

// Every object type, drill-downs, links, registries and calendars: the text is the whole
// document's dump to the byte (members in key order, no spaces) and reads back as the tree.
TEST_F(LntDocumentImportTest, TheExportIsWrittenAsTheWholeDocumentsDump) {
    auto reg = makeRegistries();
    auto tree = buildTree(delegate->rootDiagramm(), reg);
    kivLntArchiver out(lntPath(), false);
    const auto text = out.exportText(tree);
    ASSERT_TRUE(text) << out.errorMessage();
    const Json doc = Json::parse(*text);
    EXPECT_EQ(doc.dump(), *text);
    EXPECT_TRUE(doc.contains("calendars"));
    EXPECT_FALSE(doc["resources"].empty());
    EXPECT_GT(doc["diagrams"].size(), 1u);
}

}  // namespace
}  // namespace exchangetest
