#pragma once
// Very large valid documents, made quickly: an exchange file with many links between the same
// two objects, one with many objects in one diagram, and a diagram archive with many running
// objects in one diagram. The tests import small ones and count what the import did; the
// benchmarks (bench/LargeImportBench.cpp) time the full sizes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "exchange/DiagramFile.h"
#include "exchange/LntZip.h"
#include "exchange/kivLntArchiver.h"
#include "execution/kivTiming.h"
#include "objects/kivProcess.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/time/Clock.h"

namespace plenvio_test {

// One process of the exchange file's JSON, at place `i` of a grid 100 wide, estimated at an
// hour (so that the plan runs it through).
inline void appendLntProcess(std::string& out, int64_t i) {
    const int64_t x = 22 + (i % 100) * 200, y = 62 + (i / 100) * 200;
    out += "{\"id\":\"P" + std::to_string(i) + "\",\"kiv_type\":100,\"name\":\"Process " + std::to_string(i) +
           "\",\"boundaries\":[" + std::to_string(x) + "," + std::to_string(y) + ",150,100],\"time_unit\":" +
           std::to_string(kivLntArchiver::periodCode(TimeUnitHour)) + ",\"expected_time\":3600}";
}

// The exchange document of one diagram holding `objects` processes and `links` links, every
// link from the first process to the second.
inline std::string lntDocument(int64_t objects, int64_t links) {
    std::string out;
    out.reserve(static_cast<size_t>(objects * 96 + links * 40 + 128));
    out += "{\"diagrams\":[{\"id\":\"LARGE-ROOT\",\"name\":\"Large\",\"objects\":[";
    for (int64_t i = 0; i < objects; ++i) {
        if (i) out += ',';
        appendLntProcess(out, i);
    }
    out += "],\"links\":[";
    for (int64_t i = 0; i < links; ++i) {
        if (i) out += ',';
        out += "{\"from_id\":\"P0\",\"to_id\":\"P1\"}";
    }
    out += "]}]}";
    return out;
}

// The same as an exchange file at `path`; whether it was written.
inline bool writeLntFile(const std::filesystem::path& path, int64_t objects, int64_t links) {
    LntZipWriter zip(path.string());
    return zip.isOpen() && zip.addEntry("export.json", lntDocument(objects, links)) && zip.finish();
}

// Where an exchange document holds one large value: where the reader holds it whole (a diagram's
// own member, a member of an object, the drill-downs an object names, a link's route, a calendar,
// a registry record), or where no reader looks (a member of the document, a list of the
// registries of no known name).
enum class LargePlace {
    DiagramMember, ObjectMember, InnerDiagrams, LinkRoute, Calendar, RegistryRecord, DocumentMember, ResourcesMember
};

// An array of `n` zeros, as JSON text.
inline std::string zerosArray(uint64_t n) {
    std::string out = "[0";
    out.reserve(static_cast<size_t>(2 * n + 1));
    for (uint64_t i = 1; i < n; ++i) out += ",0";
    return out + "]";
}

// The exchange document of a diagram of two processes joined by a link, with `array` (the JSON
// text of an array) at `place`.
inline std::string lntDocumentWith(LargePlace place, const std::string& array) {
    const auto at = [&](LargePlace p, const std::string& before, const std::string& after = "") {
        return p == place ? before + array + after : std::string();
    };
    const auto object = [](const char* id, const std::string& more) {
        return std::string(R"({"id":")") + id + R"(","kiv_type":100,"name":")" + id +
               R"(","boundaries":[10,10,150,100])" + more + "}";
    };
    std::string inner;
    if (place == LargePlace::InnerDiagrams) inner = R"(,"inner_diagrams":["I",)" + array.substr(1);
    return R"({"diagrams":[{"id":"R","name":"Root")" + at(LargePlace::DiagramMember, R"(,"extra":)") +
           R"(,"objects":[)" + object("A", at(LargePlace::ObjectMember, R"(,"extra":)") + inner) + "," +
           object("B", "") + R"(],"links":[{"from_id":"A","to_id":"B")" + at(LargePlace::LinkRoute, R"(,"points":)") +
           "}]}]" + at(LargePlace::Calendar, R"(,"calendars":[{"id":"C","name":"C","extra":)", "}]") +
           at(LargePlace::RegistryRecord, R"(,"resources":{"work_resources":[{"id":"W","name":"W","extra":)", "}]}") +
           at(LargePlace::DocumentMember, R"(,"other":)") + at(LargePlace::ResourcesMember, R"(,"resources":{"other":)", "}") +
           "}";
}

// A diagram archive of one diagram holding `objects` processes, archived record by record
// (nothing is saved on the way).
inline bool writeLargeArchive(const std::filesystem::path& path, int64_t objects) {
    auto d = kivDiagramm::diagrammWithName(std::string("Large"), platform::Rect{0, 0, 20000, 200.0 * (objects / 100 + 1)});
    for (int64_t i = 0; i < objects; ++i) {
        const double x = 22 + static_cast<double>(i % 100) * 200, y = 62 + static_cast<double>(i / 100) * 200;
        d->addObject(makeRecord<kivProcess>("Process " + std::to_string(i), platform::Rect{x, y, 150, 100}));
    }
    const auto bytes = platform::KeyedArchiver::archivedData(platform::ArchiveValue(d));
    kivDiagramm::removeDiagramm(d);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A diagram of `objects` processes, each with an open real run (started, not ended), as a
// diagram archive at `path`. Made through the model: the tree is built, archived and let go.
inline bool writeRunningArchive(const std::filesystem::path& path, int64_t objects) {
    auto d = kivDiagramm::diagrammWithName(std::string("Running"), platform::Rect{0, 0, 20000, 200.0 * (objects / 100 + 1)});
    const double started = platform::Clock::now() - 3600;
    for (int64_t i = 0; i < objects; ++i) {
        const double x = 22 + static_cast<double>(i % 100) * 200, y = 62 + static_cast<double>(i / 100) * 200;
        auto o = makeRecord<kivProcess>("Process " + std::to_string(i), platform::Rect{x, y, 150, 100});
        d->addObject(o);
        auto real = kivTiming::newTimingFor(o);
        real->setMode(kivTiming::kReal);
        real->setStartDirect(started);
        o->setRealTiming(real);
    }
    const auto bytes = DiagramFile::makePVNData(*d);
    kivDiagramm::removeDiagramm(d);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A record that archives as a record of `className` with no keys of its own: a keyed archive of
// many of them is written quickly and in little memory.
class StandInRecord : public platform::Coding {
public:
    explicit StandInRecord(std::string className) : className_(std::move(className)) {}
    std::string codingClassName() const override { return className_; }
    void encodeWithCoder(platform::KeyedArchiver&) const override {}
    bool initWithCoder(platform::KeyedUnarchiver&) override { return true; }

private:
    std::string className_;
};

// A keyed archive whose root is an array of `count` records of `className`, at `path`: a file
// that holds that many records of the class without being a diagram.
inline bool writeStandInArchive(const std::filesystem::path& path, const std::string& className, int64_t count) {
    platform::ArchiveValue::Array records;
    records.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
        records.emplace_back(std::static_pointer_cast<platform::Coding>(std::make_shared<StandInRecord>(className)));
    const auto bytes = platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::move(records)));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && static_cast<bool>(out);
}

}  // namespace plenvio_test
