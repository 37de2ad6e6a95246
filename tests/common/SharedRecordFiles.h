#pragma once
// Files to import whose records a reader can miscount: a diagram archive whose records carry
// "$class" twice, one whose object list names one record many times (a proxy among them, whose
// link to its master walks the tree), and an exchange document after a byte-order mark.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/Vocabulary.h"
#include "exchange/LntZip.h"
#include "tests/common/HandmadeArchive.h"

namespace plenvio_test {

// A diagram archive whose root diagram lists `entries` (UIDs of its archive) as its objects.
class HandmadeDiagram {
public:
    HandmadeDiagram() : diagramClass_(archive.classRecord("kivDiagramm", {"kivObject", "NSObject"})) {}

    // A record of an object class with its type, a name and, when not 0, an identifier.
    std::uint64_t object(const char* className, int32_t type, const std::string& name, std::int64_t id = 0) {
        HandmadeArchive::Fields fields = {{"kivObject-kivType", HandmadeArchive::number(type)},
                                          {"kivObject-name", HandmadeArchive::text(name)}};
        if (id != 0) fields.push_back({"kivObject-kivID", HandmadeArchive::number(id)});
        fields.push_back({"$class", HandmadeArchive::ref(classOf(className))});
        return archive.record(std::move(fields));
    }
    // The class record of an object class, written once.
    std::uint64_t classOf(const std::string& className) {
        auto [at, added] = classes_.emplace(className, 0);
        if (added) at->second = archive.classRecord(className, {"kivObject", "NSObject"});
        return at->second;
    }

    std::vector<std::uint8_t> finish(std::vector<std::uint64_t> entries) {
        const std::uint64_t list = archive.array(std::move(entries));
        const std::uint64_t root = archive.record({{"kivObject-kivType", HandmadeArchive::number(ObjectTypeDiagram)},
                                                   {"kivObject-name", HandmadeArchive::text("Shared records")},
                                                   {"kivDiagramm-kivObjects", HandmadeArchive::ref(list)},
                                                   {"$class", HandmadeArchive::ref(diagramClass_)}});
        return archive.finish(root);
    }

    HandmadeArchive archive;

private:
    std::uint64_t diagramClass_;
    std::map<std::string, std::uint64_t> classes_;
};

// `records` processes, each record carrying "$class" twice: first the process class, then,
// before its last key, a class the program does not count (a text).
inline std::vector<std::uint8_t> repeatedClassKeyArchive(int records) {
    HandmadeDiagram d;
    const std::uint64_t process = d.classOf("kivProcess");
    const std::uint64_t text = d.archive.classRecord("NSString", {"NSObject"});
    std::vector<std::uint64_t> entries;
    for (int i = 0; i < records; ++i) {
        entries.push_back(d.archive.record({{"$class", HandmadeArchive::ref(process)},
                                            {"kivObject-kivType", HandmadeArchive::number(ObjectTypeCommonProcess)},
                                            {"$class", HandmadeArchive::ref(text)},
                                            {"kivObject-name", HandmadeArchive::text("P" + std::to_string(i))}}));
    }
    return d.finish(std::move(entries));
}

// One process named `references` times by the object list.
inline std::vector<std::uint8_t> sharedRecordArchive(int references) {
    HandmadeDiagram d;
    const std::uint64_t shared = d.object("kivProcess", ObjectTypeCommonProcess, "Shared");
    return d.finish(std::vector<std::uint64_t>(static_cast<std::size_t>(references), shared));
}

// One proxy named `references` times, then `proxies` proxies of their own, all of one master
// that the list names last: each proxy's link looks for its master through the whole list.
inline std::vector<std::uint8_t> sharedProxyArchive(int references, int proxies) {
    HandmadeDiagram d;
    constexpr std::int64_t kMaster = 7;
    auto proxy = [&d](const std::string& name) {
        return d.archive.record({{"kivObject-kivType", HandmadeArchive::number(ObjectTypeProxy)},
                                 {"kivObject-name", HandmadeArchive::text(name)},
                                 {"kivObject-altCount", HandmadeArchive::number(kMaster)},
                                 {"$class", HandmadeArchive::ref(d.classOf("kivProxy"))}});
    };
    std::vector<std::uint64_t> entries(static_cast<std::size_t>(references), proxy("Shared proxy"));
    for (int i = 0; i < proxies; ++i) entries.push_back(proxy("Proxy " + std::to_string(i)));
    entries.push_back(d.object("kivProcess", ObjectTypeCommonProcess, "Master", kMaster));
    return d.finish(std::move(entries));
}

inline bool writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// An exchange file whose document is `text`.
inline bool writeExchangeText(const std::filesystem::path& path, const std::string& text) {
    LntZipWriter zip(path.string());
    return zip.isOpen() && zip.addEntry("export.json", text) && zip.finish();
}

}  // namespace plenvio_test
