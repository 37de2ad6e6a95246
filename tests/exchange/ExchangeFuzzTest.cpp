// A bounded fuzz run of the exchange reader, inside the normal suite under the sanitizers: a
// small valid file mutated with a fixed seed (byte flips, truncations, JSON value swaps). Every
// import either succeeds or is refused with a reason and no change to the store.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "exchange/DiagramFile.h"
#include "exchange/LntJson.h"
#include "exchange/LntZip.h"
#include "tests/exchange/ArchiveBytes.h"
#include "tests/exchange/ExchangeTestSupport.h"
#include "tests/fuzz/FuzzStore.h"

namespace exchangetest {
namespace {

using lntjson::Json;

// Both loops of the test draw from one generator started with this seed, so the round number in a
// failure leads back to the same draws. Adding or removing a draw, or changing kZipMutations,
// shifts every mutation that comes after it.
constexpr uint32_t kSeed = 20261214;
constexpr int kZipMutations = 150;
constexpr int kJsonMutations = 120;

// Values a hostile file may put anywhere.
Json hostileValue(std::mt19937& rng) {
    switch (rng() % 12) {
        case 0: return nullptr;
        case 1: return true;
        case 2: return -1;
        case 3: return 1e300;
        // Lies below the smallest int64_t, about -9.22e18, so it has no 64-bit integer value. The
        // 4294967297 further down is 2^32 + 1 and would become 1 if cut to 32 bits.
        case 4: return -9.3e18;
        case 5: return "";
        case 6: return "x:y.z";
        case 7: return Json::array();
        case 8: return Json::object();
        case 9: return Json::array({1, "a", nullptr});
        case 10: return 4294967297LL;
        default: return 0.5;
    }
}

// Every value of the document, by pointer, for picking one at random.
void collect(Json& j, std::vector<Json*>& out) {
    // A value goes in before its children, so the root is out[0]. The pointers hold only while no
    // container in the document changes.
    out.push_back(&j);
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) collect(value, out);
    } else if (j.is_array()) {
        for (auto& value : j) collect(value, out);
    }
}

void mutateJson(Json& doc, std::mt19937& rng) {
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits; ++e) {
        // Collected again for each edit, because the previous one may have erased or overwritten
        // the values that older pointers lead to.
        std::vector<Json*> nodes;
        collect(doc, nodes);
        Json* target = nodes[rng() % nodes.size()];
        // Drawing the root uses up the edit, so the top-level members are never erased and a round
        // may leave the document as it was.
        if (target == &doc) continue;
        switch (rng() % 4) {
            case 0:
                // A non-empty object loses a random member here; anything else falls on to the
                // next case. So a non-empty array loses an element on draws 0 and 1, while a
                // scalar or an empty container is overwritten whatever the draw.
                if (target->is_object() && !target->empty()) {
                    auto it = target->begin();
                    std::advance(it, static_cast<long>(rng() % target->size()));
                    target->erase(it.key());
                    break;
                }
                [[fallthrough]];
            case 1:
                if (target->is_array() && !target->empty()) {
                    target->erase(target->begin() + static_cast<long>(rng() % target->size()));
                    break;
                }
                [[fallthrough]];
            default: *target = hostileValue(rng); break;
        }
    }
}

class ExchangeFuzzTest : public ExchangeTest {
protected:
    std::vector<uint8_t> readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        // Every round writes to the same path, so the old content has to go or a shorter mutant
        // would keep its tail. The stream closes on return, before the import opens the file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Imports the file; a refused one must leave the store as it was.
    void importChecked(const std::string& path, int round) {
        // Taken before the import, like the error count below: accepted mutants stay in the store
        // from round to round, so only the difference across this one call says anything about a
        // refusal.
        const std::string before = storeFingerprint(*delegate);
        const size_t reports = delegate->reportedErrors().size();
        const uint64_t imported = DiagramFile::importFile(path);
        EXPECT_EQ(fuzzstore::indexProblems(), "") << "round " << round;
        if (imported != 0) {
            ++accepted;
            return;
        }
        ++refused;
        EXPECT_EQ(storeFingerprint(*delegate), before) << "round " << round;
        EXPECT_GT(delegate->reportedErrors().size(), reports) << "round " << round;
    }

    // Each call of importChecked raises exactly one of the two, so a full run of 150 + 120 rounds
    // makes them add up to 270.
    int accepted = 0, refused = 0;
};

TEST_F(ExchangeFuzzTest, MutatedFilesNeverCrashAndRefusalsChangeNothing) {
    auto reg = makeRegistries();
    auto d = kivDiagramm::diagrammWithName("Fuzz", platform::Rect{0, 0, 1024, 954});
    auto holder = addObject(delegate->rootDiagramm(), ObjectTypeCommonProcess, "Holder", {42, 42, 150, 120});
    holder->addDrillDown(d);
    auto a = addObject(d, ObjectTypeCommonProcess, "A", {42, 42, 120, 90});
    auto b = addObject(d, ObjectTypeDecisionPoint, "B", {242, 42, 120, 90});
    auto g = addObject(d, ObjectTypeGroup, "G", {42, 242, 300, 150});
    auto t = addObject(d, ObjectTypeTrigger, "T", {442, 42, 120, 90});
    t->setAltCount(TriggerTypeDelay);
    a->setCalendar(reg.calendar);
    a->setImage(coretest::sampleImage());
    auto as = kivAssignment::create();
    as->setResource(reg.machine);
    a->addAssignment(as);
    auto use = kivMaterialUsage::create();
    use->setResource(reg.parts);
    a->addMaterialUsage(use);
    auto al = kivAllocation::create();
    al->setLocation(reg.store);
    al->setObject(a);
    a->setAllocation(al);
    auto timing = kivTiming::newTimingFor(a);
    a->setRealTiming(timing);
    d->addLink(kivLink::createWithFrom(a, b));
    nest(b);
    (void)g;
    kivDiagramm::saveDiagramms();
    const std::string valid = lntPath("valid.lnt");
    kivLntArchiver out(valid, false);
    ASSERT_TRUE(out.exportDiagram(d));
    const std::vector<uint8_t> bytes = readFile(valid);
    keepFuzzSeed("ExchangeFileFuzzer", "valid.lnt", bytes);
    LntZipReader zip;
    ASSERT_TRUE(zip.open(valid));
    const std::vector<uint8_t>& docBytes = *zip.entry("export.json");
    const Json doc = Json::parse(docBytes.begin(), docBytes.end());
    const std::vector<uint8_t> image = *zip.entry("item1.png");

    std::mt19937 rng(kSeed);
    const std::string path = lntPath("mutant.lnt");
    for (int round = 0; round < kZipMutations; ++round) {
        std::vector<uint8_t> m = bytes;
        if (rng() % 3 == 0) {
            // The new length is 0 to size - 1, so the file always gets shorter and may end up
            // empty.
            m.resize(rng() % m.size());
        } else {
            const int flips = 1 + static_cast<int>(rng() % 8);
            // The mask is 1 to 255, never 0, so each flip changes its byte; only a later flip at
            // the same position can undo it.
            for (int f = 0; f < flips; ++f) m[rng() % m.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
        }
        writeFile(path, m);
        importChecked(path, round);
    }
    for (int round = 0; round < kJsonMutations; ++round) {
        // Each round edits its own copy, so mutations do not pile up. The copy goes into a newly
        // written archive with the image untouched: what differs from the valid file is the JSON,
        // not the container.
        Json m = doc;
        mutateJson(m, rng);
        LntZipWriter writer(path);
        writer.addEntry("item1.png", image);
        writer.addEntry("export.json", m.dump());
        ASSERT_TRUE(writer.finish());
        // Continues the numbering of the first loop, so the JSON rounds report as 150 to 269.
        importChecked(path, kZipMutations + round);
    }
    // Both outcomes were reached.
    EXPECT_GT(accepted, 10);
    EXPECT_GT(refused, 10);
}

}  // namespace
}  // namespace exchangetest
