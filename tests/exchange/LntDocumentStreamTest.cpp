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
using namespace std::string_literals;

// The outline in a form a table can give: null for a document that is no object; of each
// diagram its "id", the drill-downs its objects name and which lists it has, null for an element
// that is no diagram; the elements of each list of calendars and registries.
Json described(const lntstream::Outline& outline) {
    if (!outline.isObject) return nullptr;
    Json out = Json::object();
    if (outline.hasDiagrams) {
        out["diagrams"] = Json::array();
        for (const auto& span : outline.spans) {
            if (span.begin == span.end) {
                out["diagrams"].push_back(nullptr);
                continue;
            }
            Json d = Json::object();
            if (span.id) d["id"] = *span.id;
            if (!span.innerDiagrams.empty()) d["inner"] = span.innerDiagrams;
            if (span.objectsAt != lntstream::kNowhere) d["objects"] = true;
            if (span.linksAt != lntstream::kNowhere) d["links"] = true;
            out["diagrams"].push_back(d);
        }
    }
    auto list = [](const lntstream::ListAt& l) { return l.at == lntstream::kNowhere ? Json() : Json(l.elements); };
    if (outline.calendars.at != lntstream::kNowhere) out["calendars"] = list(outline.calendars);
    if (outline.hasResources) {
        Json r = Json::object();
        for (const auto& [name, l] : {std::pair{"location_resources", &outline.locations},
                                      std::pair{"material_resources", &outline.materials},
                                      std::pair{"work_resources", &outline.workResources}}) {
            if (l->at != lntstream::kNowhere) r[name] = list(*l);
        }
        out["resources"] = r;
    }
    return out;
}

// What the second parse hands out: the "id" of each record, objects as "o:", links as "l:",
// calendars as "c:", registry records as "r:", in the order handed, and the diagrams' own
// members as it answers them.
struct Decoded {
    std::vector<std::string> records;
    std::vector<Json> members;
};

Decoded decodeAll(const std::string& text, const lntstream::Outline& outline) {
    Decoded out;
    lntstream::Limits limits{1000, {}};
    auto name = [&](const char* kind) {
        return [&out, kind](const Json& e) {
            out.records.push_back(kind + (e.is_object() && e.contains("id") ? e["id"].dump() : e.dump()));
        };
    };
    lntstream::forEachElement(text, outline.calendars, limits, name("c:"));
    for (const auto* list : {&outline.locations, &outline.materials, &outline.workResources})
        lntstream::forEachElement(text, *list, limits, name("r:"));
    for (const auto& span : outline.spans) {
        if (span.begin == span.end) continue;
        out.members.push_back(lntstream::decodeDiagram(text, span, limits, name("o:"), name("l:")));
    }
    return out;
}

TEST(LntDocumentStream, TheOutlineKeepsWhatTheChecksReadAndTheRecordsComeOneByOne) {
    struct Case {
        const char* what;
        std::string document;
        const char* outline;                 // the first parse's outline, described
        std::vector<std::string> records;    // handed out, in order
        const char* members;                 // the diagrams' own members, as an array
    };
    const Case cases[] = {
        {"the program's own order: links before objects, registries read again",
         R"({"calendars":[{"id":"c"}],"diagrams":[{"id":"d","links":[{"id":1},{"id":2}],"name":"D",
            "objects":[{"id":"a","name":"A","inner_diagrams":["e"]},{"id":"b"}]},{"id":"e","objects":[]}],
            "resources":{"work_resources":[{"id":"w"}],"other":[{"id":"x"}]},"other":[1,2]})",
         R"({"calendars":1,"diagrams":[{"id":"d","inner":["e"],"links":true,"objects":true},{"id":"e","objects":true}],
            "resources":{"work_resources":1}})",
         {"c:\"c\"", "r:\"w\"", "l:1", "l:2", "o:\"a\"", "o:\"b\""},
         R"([{"id":"d","name":"D"},{"id":"e"}])"},
        {"a list named twice: the last one is read, an earlier one only counted",
         R"({"diagrams":[{"objects":[{"id":"x","inner_diagrams":["q"]}],"links":[{"id":7}],
            "objects":[{"id":"y","inner_diagrams":["p"],"inner_diagrams":[5,"r"]},3],"links":"none"}]})",
         R"({"diagrams":[{"objects":true}]})",
         {"o:\"y\"", "o:3"},
         R"([{}])"},
        {"diagrams, an id and registries named twice, and elements that are no diagram",
         R"({"diagrams":[{"id":"old","objects":[{"id":"z"}]}],"resources":{"work_resources":[1,2]},
            "diagrams":[5,{"id":"new","id":7,"objects":[{"id":"n","inner_diagrams":["i"]}]},[{}]],
            "resources":{"location_resources":[{"id":"l"}],"location_resources":{"id":"m"}},"calendars":{}})",
         R"({"diagrams":[null,{"inner":["i"],"objects":true},null],"resources":{}})",
         {"o:\"n\""},
         R"([{"id":7}])"},
        {"lists that are no arrays",
         R"({"diagrams":[{"objects":{"id":"a"},"links":{"id":1},"inner":{"objects":[{"id":"b"}]}}]})",
         R"({"diagrams":[{}]})",
         {},
         R"([{"inner":{"objects":[{"id":"b"}]}}])"},
        {"a NUL byte after the document: what follows it is none of it",
         R"({"diagrams":[{"id":"d","objects":[{"id":"a"}]}]})"s + '\0' +
             R"({"diagrams":[{"id":"e","links":[{"id":1}]}],"calendars":[{"id":"c"}]})",
         R"({"diagrams":[{"id":"d","objects":true}]})",
         {"o:\"a\""},
         R"([{"id":"d"}])"},
        {"a document that is no object",
         R"([{"diagrams":[{"objects":[{"id":"a"}]}]}])",
         "null",
         {},
         "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lntstream::Limits limits{1000, {}};
        const lntstream::Outline outline = lntstream::scan(c.document, limits);
        EXPECT_EQ(described(outline), Json::parse(c.outline));
        const Decoded decoded = decodeAll(c.document, outline);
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
    const std::vector<lntstream::DiagramSpan> spans = lntstream::scan(text, wide).spans;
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
        if (bound < 4) {
            EXPECT_THROW(lntstream::scan(text, limits), lntstream::PastTheBound);
        } else {
            EXPECT_NO_THROW(lntstream::scan(text, limits));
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
