// Damaged, truncated and hostile exchange files: refused with a reason and no change to the
// store, or read with their values clamped to what the model holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "exchange/LntZip.h"
#include "objects/kivGroup.h"
#include "tests/exchange/ExchangeTestSupport.h"

namespace exchangetest {
namespace {

// Builds exchange files in two ways and checks how the importer answers them. The fixture exports
// a small valid diagram to bytes that the tests then cut or alter, and it can also wrap
// hand-written JSON in an archive. Refusals are measured against a snapshot of the store, the
// registries and the import folder, which has to be taken after the valid file is built because
// building it adds to the store. Hostile values skip the zip layer and go to the archiver as text,
// and the objects read from them are compared with the limits of the model.
class DamagedFileTest : public ExchangeTest {
protected:
    // A small valid file: a diagram with a calendar, a resource, an image and a link.
    std::vector<uint8_t> validFile() {
        // The calendar and the person come from here, so the exported file carries registry
        // records as well as diagrams.
        auto reg = makeRegistries();
        auto d = kivDiagramm::diagrammWithName("Small", platform::Rect{0, 0, 1024, 954});
        delegate->rootDiagramm()->addObject(kivObject::createWithName("Holder", platform::Rect{42, 42, 150, 120}));
        auto holder = delegate->rootDiagramm()->kivObjects().back();
        // The diagram hangs below an object of the root diagram, so it is part of the tree before
        // it is saved and exported.
        holder->addDrillDown(d);
        auto a = addObject(d, ObjectTypeCommonProcess, "A", platform::Rect{42, 42, 120, 90});
        auto b = addObject(d, ObjectTypeCommonProcess, "B", platform::Rect{242, 42, 120, 90});
        a->setCalendar(reg.calendar);
        a->setImage(coretest::sampleImage());
        auto as = kivAssignment::create();
        as->setResource(reg.person);
        a->addAssignment(as);
        d->addLink(kivLink::createWithFrom(a, b));
        kivDiagramm::saveDiagramms();
        kivLntArchiver out(lntPath("valid.lnt"), false);
        EXPECT_TRUE(out.exportDiagram(d));
        // Reads the export back while the archiver still exists, so exportDiagram must have
        // completed the file by the time it returns.
        std::ifstream in(lntPath("valid.lnt"), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    std::string writeBytes(const std::vector<uint8_t>& bytes, const std::string& name = "case.lnt") {
        // Truncation matters because the cases share the name "case.lnt": a short file written
        // after a long one must not keep the old tail. The stream closes on return, before the
        // caller opens the path.
        std::ofstream out(lntPath(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return lntPath(name);
    }

    // An archive whose "export.json" holds `json` (none when absent).
    std::string writeDocument(const std::optional<std::string>& json, const std::string& name = "case.lnt") {
        // An absent document and an empty one differ here: std::nullopt leaves the entry out, an
        // empty string adds an entry of no bytes. The image entry is written in both cases, so the
        // archive is never empty.
        LntZipWriter zip(lntPath(name));
        if (json) zip.addEntry("export.json", *json);
        zip.addEntry("item1.png", std::string("not a png"));
        EXPECT_TRUE(zip.finish());
        return lntPath(name);
    }
};

TEST_F(DamagedFileTest, RefusedFilesChangeNothingInTheStore) {
    const std::vector<uint8_t> valid = validFile();
    // Guards the fixed offsets below: byte 60 must exist and there must be more than 10 bytes to
    // cut off.
    ASSERT_GT(valid.size(), 100u);
    // Calendars and registry records travel in front of an unusable "diagrams".
    const std::string registriesFirst =
        R"({"calendars":[{"id":"C1","name":"Imported","schedule":[],"special_days":[]}],)"
        R"("resources":{"work_resources":[{"id":"W1","name":"Stranger","type":"HUMAN"}],)"
        R"("location_resources":[{"id":"L1","name":"Nowhere"}]},)";
    // A zip keeps its directory at the end, so the first half has a proper start but no directory.
    std::vector<uint8_t> truncated(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(valid.size() / 2));
    std::vector<uint8_t> flipped = valid;
    // XOR with a nonzero mask is sure to change the byte, and the length stays the same, so the
    // directory at the end is still where it belongs.
    flipped[60] ^= 0x5A;  // inside the first entry's compressed data
    std::vector<uint8_t> tail = valid;
    // The closing record of a zip takes at least 22 bytes, so losing 10 leaves it incomplete while
    // the entries before it are whole.
    tail.resize(valid.size() - 10);

    struct Case {
        const char* what;
        // Called inside the loop, not while the table is built. The cases overwrite one another's
        // file, so each must be written just before it is imported.
        std::function<std::string()> make;
        const char* reason;
    };
    // The lambdas capture by reference, so the byte vectors and registriesFirst must outlive the
    // table. registriesFirst ends after a comma with its outer brace still open: alone it is the
    // "not JSON" case, and the cases that append "diagrams" or "x" close it.
    const std::vector<Case> cases = {
        {"missing file", [&] { return lntPath("none.lnt"); }, "No such file"},
        {"not a zip", [&] { return writeBytes({'h', 'e', 'l', 'l', 'o'}); }, "not a zip archive"},
        {"truncated", [&] { return writeBytes(truncated); }, "not a readable exchange file"},
        {"cut directory", [&] { return writeBytes(tail); }, "not a readable exchange file"},
        {"flipped byte", [&] { return writeBytes(flipped); }, "not a readable exchange file"},
        {"no document", [&] { return writeDocument(std::nullopt); }, "holds no exchange document"},
        {"empty document", [&] { return writeDocument(std::string()); }, "holds no exchange document"},
        {"not JSON", [&] { return writeDocument(registriesFirst); }, "not valid JSON"},
        {"array", [&] { return writeDocument(std::string("[1,2]")); }, "not a JSON object"},
        {"no diagrams", [&] { return writeDocument(registriesFirst + R"("x":1})"); }, "holds no diagram"},
        {"empty diagrams", [&] { return writeDocument(registriesFirst + R"("diagrams":[]})"); }, "holds no diagram"},
        {"diagrams of wrong type", [&] { return writeDocument(registriesFirst + R"("diagrams":{"a":1}})"); },
         "holds no diagram"},
        {"root not an object", [&] { return writeDocument(registriesFirst + R"("diagrams":[7,{}]})"); },
         "first diagram is not a JSON object"},
        {"deep nesting", [&] { return writeDocument(std::string(100000, '[') + std::string(100000, ']')); },
         "nested too deeply"},
        {"drill-downs too deep",
         [&] {
             // Diagram i holds an object whose drill-down is diagram i + 1, 150 levels down.
             std::string many = R"({"diagrams":[)";
             // Diagrams D0 to D149 each name the next one, and D150 ends the chain, so every
             // reference resolves and depth is the only thing wrong, well beyond the limit of 100.
             for (int i = 0; i < 150; ++i) {
                 many += (i ? "," : "") + std::string(R"({"id":"D)") + std::to_string(i) +
                         R"(","objects":[{"inner_diagrams":["D)" + std::to_string(i + 1) + R"("]}]})";
             }
             return writeDocument(many + R"(,{"id":"D150"}]})");
         },
         "nest more than 100 levels"},
        {"too many calendars",
         [&] {
             std::string many = R"({"diagrams":[{}],"calendars":[{})";
             // The list starts with one element and gains kMaxRecords more, so it is exactly one
             // over the limit: 10001 against 10000. The single empty diagram keeps the "holds no
             // diagram" refusal out of the way.
             for (size_t i = 0; i < kivLntArchiver::kMaxRecords; ++i) many += ",{}";
             return writeDocument(many + "]}");
         },
         "more than 10000 elements in \"calendars\""},
    };
    // Taken once, after validFile() has filled the store. Every case is compared with this same
    // state, so a leftover of one case also fails the cases after it.
    const std::string before = storeFingerprint(*delegate);
    const auto registries = describeRegistries();
    const size_t folders = delegate->importFolderDiagramm()->kivObjects().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t reports = delegate->reportedErrors().size();
        EXPECT_EQ(kivDiagramm::importFile(c.make()), 0u);
        // Exactly one report per refusal. The check is fatal because the next line reads back(),
        // which would otherwise show the reason of an earlier case.
        ASSERT_EQ(delegate->reportedErrors().size(), reports + 1);
        EXPECT_NE(delegate->reportedErrors().back().find(c.reason), std::string::npos)
            << delegate->reportedErrors().back();
        EXPECT_EQ(storeFingerprint(*delegate), before);
        EXPECT_EQ(describeRegistries(), registries);
        EXPECT_EQ(delegate->importFolderDiagramm()->kivObjects().size(), folders);
    }
    // The valid file itself goes in.
    EXPECT_NE(kivDiagramm::importFile(writeBytes(valid)), 0u);
    // Shows that the fingerprint does react to an import; without this the equal fingerprints
    // above would prove nothing.
    EXPECT_NE(storeFingerprint(*delegate), before);
}

// The same valid bytes are offered under different names, so only the extension can decide the
// result.
TEST_F(DamagedFileTest, OtherExtensionsAreNotImported) {
    const std::vector<uint8_t> valid = validFile();
    const std::string before = storeFingerprint(*delegate);
    EXPECT_EQ(kivDiagramm::importFile(writeBytes(valid, "tree.txt")), 0u);
    EXPECT_EQ(storeFingerprint(*delegate), before);
    // The extension is matched without regard to case.
    EXPECT_NE(kivDiagramm::importFile(writeBytes(valid, "tree.LNT")), 0u);
}

// One document mixes usable and unusable values. The import as a whole must succeed, with each bad
// value clamped, replaced by a default or dropped on its own.
TEST_F(DamagedFileTest, HostileValuesAreClampedOrDropped) {
    const std::string doc = R"({"diagrams":[{"id":"D","kiv_type":1,"name":"Hostile","boundaries":[0,0,"w",null],
      "objects":[
        {"id":"P","kiv_type":100,"name":"Process","boundaries":[33,40,100,57],"list_order":-5,"complete_bonus":1e9,
         "color":[1e300,-5,"x",2],
         "timing":{"plan":{"start_date":"2023-11-14T22:13:20.000Z","progress":250,"state":3},
                   "real":{"progress":-3,"out_port":-4}},
         "inner_diagrams":["INNER"]},
        {"id":"Q","kiv_type":"text","name":"Default type","inner_diagrams":["INNER"]},
        {"id":"R","kiv_type":7,"name":"Unknown"},
        {"id":"S","kiv_type":1e300,"name":"Huge type"},
        {"id":"T","kiv_type":1,"name":"Nested diagram"},
        {"id":"M","kiv_type":301,"name":"Many options","strings":["a","b","c","d","e","f","g"]},
        {"id":"F","kiv_type":301,"name":"Few options","strings":["only"]},
        {"id":"G","kiv_type":400,"name":"Trigger","trigger_type":1e300},
        {"id":"H","kiv_type":303,"name":"Lane","group_boundaries":[0,0,null,200],"boundaries":[0,0,30,80]},
        7, "text", null],
      "links":[
        {"from_id":"P","to_id":"Q","points":[[0,0],"x",[100,50],[null,"y"]]},
        {"from_id":"P","to_id":"NOWHERE","points":[[0,0]]},
        {"from_id":"ALSO-NOWHERE","to_id":"Q"},
        {"to_id":"Q"},
        {"from_id":"P","to_id":"Q","points":[],"activation_port":"zz"},
        "not a link"]},
      {"id":"INNER","kiv_type":1,"name":"Inner","objects":[]}],
     "calendars":[{"id":"C","name":"Odd","schedule":[{"schedule":[{"from":"-3:00","to":"99999:00","efficiency":-2}]}],
                   "special_days":[{"type":1,"date_from":"99999999999999999999.-4"},{"type":9},5]}],
     "resources":{"material_resources":[{"id":"MR","name":"Stuff","decimal_places":1e300}],
                  "work_resources":"not a list"}})";
    // importText takes the JSON directly, so no archive has to be written.
    kivLntArchiver in("", true);
    auto root = in.importText(doc);
    ASSERT_TRUE(root) << in.errorMessage();
    std::map<std::string, std::shared_ptr<kivObject>> byName;
    for (const auto& o : root->kivObjects()) byName[o->name().value_or("")] = o;
    // Of twelve array elements P, Q, M, F, G and H remain; R, S, T and the three that are not
    // objects are dropped. The count comes before the lookups below, since operator[] on a missing
    // name would add a null entry.
    EXPECT_EQ(byName.size(), 6u) << "the unknown, huge and diagram types give no object";
    EXPECT_TRUE(byName.count("Default type"));

    auto p = byName["Process"];
    // Reading adds 12 to the written x and y, 33 and 40. Snapping then moves x from 45 to 42 and
    // the height from 57 to 60, while y and the width already fit.
    EXPECT_EQ(p->rect(), (platform::Rect{42, 52, 100, 60})) << "decoded (45, 52, 100, 57), snapped";
    EXPECT_EQ(p->listOrder(), 0);
    EXPECT_LE(p->completeBonus(), 100);
    // The written colour is [1e300,-5,"x",2]: too large ends at 1, negative at 0, and the alpha of
    // 2 at 1.
    EXPECT_EQ(p->colorRed(), 1);
    EXPECT_EQ(p->colorGreen(), 0);
    EXPECT_EQ(p->colorAlpha(), 1);
    ASSERT_TRUE(p->planTiming());
    // The written 250 here and -3 in the real timing lie beyond either end of the range 0 to 1 and
    // land on its limits.
    EXPECT_EQ(p->planTiming()->progress(), 1.0f);
    EXPECT_TRUE(p->planTiming()->isStopped());
    ASSERT_TRUE(p->realTiming());
    EXPECT_EQ(p->realTiming()->progress(), 0.0f);
    EXPECT_EQ(p->realTiming()->outPort(), 0);
    EXPECT_TRUE(p->realTiming()->start()) << "a run without start starts now";
    // One diagram, one holder: the second object naming it gets no drill-down.
    ASSERT_TRUE(p->drillDown());
    EXPECT_EQ(p->drillDown()->name(), "Inner");
    EXPECT_FALSE(byName["Default type"]->haveDrillDown());

    // Seven strings are cut to four options and a single string is raised to two, so the option
    // count stays between 2 and 4.
    EXPECT_EQ(byName["Many options"]->altCount(), 4u);
    EXPECT_EQ(byName["Many options"]->stringD(), "d");
    EXPECT_EQ(byName["Few options"]->altCount(), 2u);
    EXPECT_EQ(byName["Few options"]->stringA(), "only");
    EXPECT_EQ(byName["Trigger"]->altCount(), 0u);
    // The document names no mode for the lane. It has to follow from the rectangles, where
    // "group_boundaries" has null in place of a width.
    EXPECT_EQ(byName["Lane"]->altCount(), kivGroup::ModeHorizontalLane);

    // Links whose ends match nothing are dropped; the missing route points copy their neighbours.
    ASSERT_EQ(root->kivLinks().size(), 2u);
    auto link = root->kivLinks().front();
    EXPECT_EQ(link->from(), p);
    EXPECT_EQ(link->to(), byName["Default type"]);
    ASSERT_EQ(link->count(), 4);
    // The entry "x" is no point and takes the place of the one before it, (0,0) moved by 12. In
    // the same way [null,"y"] repeats [100,50], read as (112,62), so the count stays 4.
    EXPECT_EQ(link->points()[1].point, (platform::Point{12, 12}));
    EXPECT_EQ(link->points()[2].point, (platform::Point{112, 62}));
    EXPECT_EQ(link->points()[3].point, (platform::Point{112, 62}));
    EXPECT_EQ(root->kivLinks().back()->count(), 0);
    EXPECT_EQ(root->kivLinks().back()->port(), 0u);

    auto odd = in.calendarByGUID("C");
    ASSERT_TRUE(odd);
    // The first entry of "schedule" lands at index 1 of weekDays().
    ASSERT_EQ(odd->weekDays()[1]->timesCount(), 1);
    EXPECT_EQ(odd->weekDays()[1]->times()[0].from, 0);
    // "-3:00" is raised to 0 and "99999:00" lowered to 86400, the seconds of one day, so the span
    // stays within its day.
    EXPECT_EQ(odd->weekDays()[1]->times()[0].to, 86400);
    EXPECT_GE(odd->weekDays()[1]->times()[0].performance, 0);
    // The bare 5 in "special_days" is dropped, while the entry with an unreadable date and the one
    // of type 9 both stay.
    ASSERT_EQ(odd->exceptions().size(), 2u);
    EXPECT_EQ(odd->exceptions()[1]->type(), 0) << "an unknown type is an exception without type";
    auto stuff = in.materialResourceByGUID("MR");
    ASSERT_TRUE(stuff);
    // 1e300 decimal places come down to 15. The "work_resources" beside it is a string instead of
    // a list, and that does not stop the material from being read.
    EXPECT_EQ(stuff->fractionDigits(), 15);
}

}  // namespace
}  // namespace exchangetest
