// The exchange file: container, value encodings, the export walk and the import merge.
//
// Import order (nothing is merged until steps 1-3 passed):
//  1. the container, opened once: "export.json" streamed through a count of its objects and
//     links and of its nesting (a document past either bound is refused before it is held),
//     then every entry read whole and checked (LntZipReader; each entry's unpacking is bounded
//     as it goes);
//  2. "export.json": bounded nesting (again, on the bytes held), valid JSON whose objects and
//     links the parser counts again as it meets them (it stops at the bound, so what is built is
//     within it whatever became of the file) and whose values read whole later are each within
//     their bound, an object whose "diagrams" is a non-empty array with an object first (the
//     root); this parse builds nothing but an outline of the document;
//  3. the import folder's diagram exists;
//  4. calendars, then locations, materials and work resources, each parsed again from its
//     place a record at a time, merged (the newer registry record wins) and mapped by the
//     file's GUIDs;
//  5. the diagrams, deepest first, each parsed again from its text and its records decoded as
//     they are parsed (counted again, against the same bound), each drill-down found by GUID by
//     the object that holds it;
//  6. the root hung into a new folder of the import folder, named after the diagram (its
//     display name), saved, entered into the queues.
// A quit stops steps 2, 5 and 6 within each long one (a large diagram, the tree's new
// identities, its runs, its rows): nothing is committed and the tree is dropped.
#include "exchange/kivLntArchiver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "core/AppDelegate_Base.h"
#include "core/SaveJournal.h"
#include "core/ValueRanges.h"
#include "core/kivDiagramm.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivWorkResource.h"
#include "exchange/DocumentLimits.h"
#include "exchange/LntDocumentStream.h"
#include "exchange/LntJson.h"
#include "exchange/LntRecordCount.h"
#include "exchange/LntZip.h"
#include "exchange/RegistryRecords.h"
#include "platform/foundation/runtime/CutShort.h"
#include "execution/kivTaskQueueManager.h"
#include "objects/kivFolder.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/time/DateFormatter.h"
#include "scheduling/calendars/kivCalendar.h"

namespace lntarchiver {

constexpr const char* kDocumentEntry = "export.json";
constexpr const char* kImageExtension = "png";
constexpr const char* kItemFormat = "item%li.%@";
constexpr const char* kDiagrams = "diagrams";
constexpr const char* kResources = "resources";
constexpr const char* kCalendars = "calendars";
constexpr const char* kWorkResources = "work_resources";
constexpr const char* kMaterialResources = "material_resources";
constexpr const char* kLocationResources = "location_resources";
constexpr const char* kId = "id";
constexpr const char* kObjects = "objects";
constexpr const char* kLinks = "links";
constexpr const char* kWritePattern = "yyyy-MM-dd'T'HH:mm:ss.SSS";
constexpr const char* kReadPattern = "yyyy-MM-dd'T'HH:mm:ss.SSSZ";
constexpr const char* kPosixLocale = "en_US_POSIX";
constexpr const char* kUTC = "UTC";
// The free place the new folder is asked for in the import folder.
const platform::Rect kFolderRect{62, 82, 150, 120};

// Error texts (the callers report them).
constexpr const char* kOpenedForImport = "The archive was opened for reading.";
constexpr const char* kOpenedForExport = "The archive was opened for writing.";
constexpr const char* kNotSerialised = "The document cannot be written as JSON: %@";
constexpr const char* kNoDocument = "The file holds no exchange document.";
constexpr const char* kTooDeep = "The exchange document is nested too deeply.";
constexpr const char* kNotJSON = "The exchange document is not valid JSON: %@";
constexpr const char* kNotObject = "The exchange document is not a JSON object.";
constexpr const char* kNoDiagrams = "The exchange document holds no diagram.";
constexpr const char* kNoRoot = "The exchange document's first diagram is not a JSON object.";
constexpr const char* kNoImportFolder = "There is no import folder.";
constexpr const char* kTooDeepTree = "The exchange document's drill-downs nest more than %li levels deep.";
constexpr const char* kTooMany = "The exchange document holds more than %li elements in \"%@\".";
constexpr const char* kDamaged = "The file is not a readable exchange file: %@";
constexpr const char* kStopped = "The reading was stopped: the application is quitting.";
constexpr const char* kTooManyRecords = "The exchange document holds more than %li objects and links, more than an import takes.";
constexpr const char* kTooLargeValue =
    "The exchange document holds a record or value that takes more than %li MB to read, more than an import takes.";

// The file's dates: Gregorian, in UTC, in the POSIX locale.
platform::DateFormatter utcFormatter(const char* pattern) {
    auto d = platform::DateFormatter::withPattern(pattern);
    d.setLocale(kPosixLocale);
    d.setTimeZone(kUTC);
    d.setGregorian(true);
    return d;
}

const platform::DateFormatter& writeFormatter() {
    static const platform::DateFormatter f = utcFormatter(kWritePattern);
    return f;
}

const platform::DateFormatter& readFormatter() {
    static const platform::DateFormatter f = utcFormatter(kReadPattern);
    return f;
}

// The instant of a text exactly in the written form ("2023-11-14T22:13:20.250Z", a valid
// Gregorian date after the calendar's Julian change, 1583 and later), as the formatter would
// read it; nothing for any other text, which the formatter then reads.
std::optional<double> writtenFormInstant(std::string_view t) {
    constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (t.size() != kShape.size()) return std::nullopt;
    for (size_t i = 0; i < t.size(); ++i) {
        const bool digit = t[i] >= '0' && t[i] <= '9';
        if (kShape[i] == 'd' ? !digit : t[i] != kShape[i]) return std::nullopt;
    }
    auto field = [t](size_t at, size_t length) {
        int v = 0;
        for (size_t i = at; i < at + length; ++i) v = v * 10 + (t[i] - '0');
        return v;
    };
    const int year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const int hour = field(11, 2), minute = field(14, 2), second = field(17, 2), milli = field(20, 3);
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    if (year < 1583 || !date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    const int64_t ms = ((days * 24 + hour) * 60 + minute) * 60000 + int64_t{second} * 1000 + milli;
    return static_cast<double>(ms) / 1000.0;
}

// Whether the arrays and objects of the text nest within the bound an import takes, by the rule
// the streamed count keeps (the text is read only as far as the bound).
bool nestingWithin(std::string_view text) {
    LntRecordCount count;
    count.feed(text);
    return !count.tooDeep();
}

// How many levels deep the drill-downs of the document nest, as the reader will take them:
// diagrams read last to first, each taken by the first object that names it.
int64_t drillDownHeight(const std::vector<lntstream::DiagramSpan>& diagrams) {
    std::unordered_map<std::string, int64_t> heights;  // of the diagrams read so far, by GUID
    std::unordered_set<std::string> taken;
    int64_t highest = 0;
    for (auto it = diagrams.rbegin(); it != diagrams.rend(); ++it) {
        int64_t height = 1;
        for (const std::string& guid : it->innerDiagrams) {
            auto h = heights.find(guid);
            if (h == heights.end() || !taken.insert(guid).second) continue;
            height = std::max(height, h->second + 1);
        }
        highest = std::max(highest, height);
        if (it->id) heights.emplace(*it->id, height);
    }
    return highest;
}

// Whether a reading goes on: a quit (the main loop asked to quit, the jobs shutting down)
// stops it.
bool keepReading() { return !platform::Jobs::shared().isStopping(); }

// Runs one parse of the document; false, with the reason in `error`, when it failed or stopped.
bool parsed(const std::function<void()>& parse, uint64_t recordLimit, std::string& error) {
    try {
        parse();
        return true;
    } catch (const lntjson::Json::exception& e) {
        error = platform::format(kNotJSON, std::string(e.what()));
    } catch (const lntstream::ParsingStopped&) {
        error = kStopped;
    } catch (const lntstream::PastTheBound&) {
        error = platform::format(kTooManyRecords, static_cast<int64_t>(recordLimit));
    } catch (const lntstream::TooLarge&) {
        error = platform::format(kTooLargeValue, static_cast<int64_t>(documentlimits::kImportedValueBytes >> 20));
    }
    return false;
}

// Enters the diagram and the drill-downs below it into the diagram cache.
void enterIntoCache(const std::shared_ptr<kivDiagramm>& d) {
    kivDiagramm::addDiagrammToCache(d);
    for (const auto& o : d->kivObjects()) {
        if (auto inner = o->drillDown()) enterIntoCache(inner);
    }
}

size_t hashBytes(const std::vector<uint8_t>& bytes) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

template <class Record>
void mapRecord(std::map<std::string, std::shared_ptr<Record>>& map, const lntjson::Json& element,
               const std::shared_ptr<Record>& record) {
    if (const std::string* id = lntjson::text(element, kId)) map[*id] = record;
}

}  // namespace lntarchiver

// ---- lenient reading and writing helpers shared by the JSON forms ----

namespace lntjson {

const Json* member(const Json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

std::optional<double> number(const Json* v) {
    if (v == nullptr) return std::nullopt;
    if (v->is_boolean()) return v->get<bool>() ? 1.0 : 0.0;
    if (v->is_number()) {
        const double d = v->get<double>();
        if (std::isfinite(d)) return d;
        return std::nullopt;
    }
    return std::nullopt;
}

int64_t toInt64(double v) {
    if (!std::isfinite(v)) return 0;
    constexpr double kLimit = 9.2e18;
    return static_cast<int64_t>(std::clamp(v, -kLimit, kLimit));
}

float toFloat(double v) {
    if (!std::isfinite(v)) return 0;
    constexpr double kLimit = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v, -kLimit, kLimit));
}

const std::string* text(const Json& obj, const char* key) {
    const Json* v = member(obj, key);
    return v != nullptr && v->is_string() ? v->get_ptr<const std::string*>() : nullptr;
}

const std::string* nonEmptyText(const Json& obj, const char* key) {
    const std::string* t = text(obj, key);
    return t != nullptr && !t->empty() ? t : nullptr;
}

const Json* array(const Json& obj, const char* key) {
    const Json* v = member(obj, key);
    return v != nullptr && v->is_array() ? v : nullptr;
}

const Json* object(const Json& obj, const char* key) {
    const Json* v = member(obj, key);
    return v != nullptr && v->is_object() ? v : nullptr;
}

OptDate date(const Json& obj, const char* key) {
    const std::string* t = text(obj, key);
    if (t == nullptr) return std::nullopt;
    return valueranges::date(kivLntArchiver::getDateFromISO8601String(*t));
}

Json num(double v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9e15) return Json(static_cast<int64_t>(v));
    if (!std::isfinite(v)) return Json(0);
    return Json(v);
}

Json dateText(const OptDate& d) { return Json(kivLntArchiver::getISO8601String(d)); }

Json rectArray(const platform::Rect& r) {
    Json a = Json::array();
    a.push_back(num(r.x - 12));
    a.push_back(num(r.y - 12));
    a.push_back(r.width == 0 ? Json(nullptr) : num(r.width));
    a.push_back(r.height == 0 ? Json(nullptr) : num(r.height));
    return a;
}

platform::Rect arrayRect(const Json& v) {
    if (!v.is_array() || v.size() != 4) return platform::Rect{};
    float f[4];
    for (size_t i = 0; i < 4; ++i) f[i] = toFloat(number(&v[i]).value_or(0));
    return platform::Rect{f[0] + 12.0f, f[1] + 12.0f, f[2], f[3]};
}

Json colorArray(double red, double green, double blue, double alpha) {
    Json a = Json::array();
    a.push_back(toInt64(red * 255));
    a.push_back(toInt64(green * 255));
    a.push_back(toInt64(blue * 255));
    a.push_back(num(alpha));
    return a;
}

void readColor(const Json& v, double& red, double& green, double& blue, double& alpha) {
    if (!v.is_array()) return;
    double* parts[4] = {&red, &green, &blue, &alpha};
    for (size_t i = 0; i < 4 && i < v.size(); ++i) {
        auto n = number(&v[i]);
        if (!n) continue;
        const float f = toFloat(*n);
        // Components stay within 0...1, whatever the file holds.
        *parts[i] = std::clamp(i < 3 ? static_cast<double>(f) / 255.0 : static_cast<double>(f), 0.0, 1.0);
    }
}

}  // namespace lntjson

// ---- the archiver ----

kivLntArchiver::kivLntArchiver(const std::string& path, bool import, uint64_t recordLimit)
    : path_(path),
      isImport_(import),
      recordLimit_(recordLimit == 0 ? std::numeric_limits<uint64_t>::max() : recordLimit) {
    // The archive is opened when it is used: an import reads and checks it whole first.
}

void kivLntArchiver::clearAttachments() {
    filesData_.clear();
    filesByHash_.clear();
}

kivLntArchiver::~kivLntArchiver() = default;

std::string kivLntArchiver::getISO8601String(const OptDate& date) {
    const double instant = date.value_or(platform::Clock::now());
    return lntarchiver::writeFormatter().format(instant) + "Z";
}

OptDate kivLntArchiver::getDateFromISO8601String(const std::string& text) {
    // The form this program writes is read directly: a file holds one or two per object.
    if (auto instant = lntarchiver::writtenFormInstant(text)) return instant;
    return lntarchiver::readFormatter().parse(text);
}

int64_t kivLntArchiver::periodCode(int32_t unit) {
    switch (unit) {
        case TimeUnitMinute: return 1;
        case TimeUnitHour: return 2;
        case TimeUnitDay: return 3;
        case TimeUnitWeek: return 4;
        case TimeUnitMonth: return 5;
        case TimeUnitYear: return 6;
        default: return 0;
    }
}

int32_t kivLntArchiver::codePeriod(int64_t code) {
    switch (code) {
        case 0: return TimeUnitSecond;
        case 1: return TimeUnitMinute;
        case 2: return TimeUnitHour;
        case 3: return TimeUnitDay;
        case 4: return TimeUnitWeek;
        case 5: return TimeUnitMonth;
        case 6: return TimeUnitYear;
        default: return TimeUnitNone;
    }
}

// ---- attachments ----

std::string kivLntArchiver::addImage(const std::shared_ptr<platform::Image>& image) {
    if (!image || image->pngData().empty()) return "";
    return addFile(lntarchiver::kImageExtension, image->pngData());
}

std::string kivLntArchiver::addFile(const std::string& extension, const std::vector<uint8_t>& content) {
    // Equal content is looked for among the blocks of equal hash, compared byte for byte.
    const size_t hash = lntarchiver::hashBytes(content);
    auto [first, last] = filesByHash_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (filesData_[it->second] == content)
            return platform::format(lntarchiver::kItemFormat, static_cast<int64_t>(it->second + 1), extension);
    }
    filesByHash_.emplace(hash, filesData_.size());
    filesData_.push_back(content);
    const std::string name =
        platform::format(lntarchiver::kItemFormat, static_cast<int64_t>(filesData_.size()), extension);
    return addFileNamed(name, content);
}

std::string kivLntArchiver::addFileNamed(const std::string& name, const std::vector<uint8_t>& content) {
    if (writer_) writer_->addEntry(name, content);
    return name;
}

std::optional<std::vector<uint8_t>> kivLntArchiver::getFileData(const std::string& name) const {
    if (!reader_) return std::nullopt;
    const std::vector<uint8_t>* bytes = reader_->entry(name);
    if (bytes == nullptr || bytes->empty()) return std::nullopt;
    return *bytes;
}

std::shared_ptr<platform::Image> kivLntArchiver::getImage(const OptString& name) const {
    if (!name || name->empty()) return nullptr;
    auto data = getFileData(*name);
    if (!data) return nullptr;
    auto image = platform::Image::fromPNG(*data);
    return image ? std::make_shared<platform::Image>(*image) : nullptr;
}

// ---- look-ups during an import ----

std::shared_ptr<kivDiagramm> kivLntArchiver::diagByGUID(const std::string& guid) const {
    auto it = diagramsByGUID_.find(guid);
    return it == diagramsByGUID_.end() ? nullptr : it->second;
}

namespace lntarchiver {
template <class Record>
std::shared_ptr<Record> lookUp(const std::map<std::string, std::shared_ptr<Record>>& map, const std::string& guid) {
    auto it = map.find(guid);
    return it == map.end() ? nullptr : it->second;
}
}  // namespace lntarchiver

std::shared_ptr<kivCalendar> kivLntArchiver::calendarByGUID(const std::string& guid) const {
    return lntarchiver::lookUp(calendars_, guid);
}
std::shared_ptr<kivWorkResource> kivLntArchiver::workResourceByGUID(const std::string& guid) const {
    return lntarchiver::lookUp(workResources_, guid);
}
std::shared_ptr<kivMaterialResource> kivLntArchiver::materialResourceByGUID(const std::string& guid) const {
    return lntarchiver::lookUp(materialResources_, guid);
}
std::shared_ptr<kivLocation> kivLntArchiver::locationByGUID(const std::string& guid) const {
    return lntarchiver::lookUp(locations_, guid);
}

// ---- export ----

void kivLntArchiver::addDiagramm(const std::shared_ptr<kivDiagramm>& diagram, int64_t level,
                                 std::vector<LeveledDiagram>& list) {
    if (!diagram) return;
    // A diagram met twice (a damaged tree) is written once.
    for (const auto& e : list) {
        if (e.diagram == diagram) return;
    }
    auto at = std::find_if(list.begin(), list.end(), [level](const LeveledDiagram& e) { return e.level >= level; });
    list.insert(at, LeveledDiagram{diagram, level});
    for (const auto& o : diagram->kivObjects()) {
        if (!o->haveDrillDown()) continue;
        if (auto inner = o->drillDown()) addDiagramm(inner, level + 1, list);
    }
}

void kivLntArchiver::dropImported(kivDiagramm& importFolder, const std::shared_ptr<kivObject>& folder,
                                  const std::shared_ptr<kivDiagramm>& root) {
    importFolder.removeObject(folder);
    std::vector<LeveledDiagram> tree;
    addDiagramm(root, 0, tree);
    for (const auto& e : tree) kivDiagramm::removeDiagramm(e.diagram);
}

bool kivLntArchiver::hangImported(kivDiagramm& importFolder, const std::shared_ptr<kivObject>& folder,
                                  const std::shared_ptr<kivDiagramm>& root) {
    namespace la = lntarchiver;
    {
        // New identities, the runs of the new tree, its rows: a quit cuts each short.
        cutshort::Scope mayBeCut;
        root->clearID();
        if (la::keepReading()) folder->addDrillDown(root);
        if (la::keepReading()) {
            kivTaskQueueManager::queueManager().addDiagramm(root, true);
            folder->hierarchySave();
        }
    }
    if (!la::keepReading()) {
        // What was saved goes with the import's transaction, which is not committed.
        kivTaskQueueManager::queueManager().removeDiagramm(root, true);
        dropImported(importFolder, folder, root);
        return false;
    }
    folder->setIsNeedSave(true);
    folder->save();
    importFolder.save();
    return true;
}

// Records get their GUIDs with their first save: the tree is saved first (in one transaction),
// so every object, link end and drill-down is named in the file. A transient tree is not.
void kivLntArchiver::saveForIdentity(const std::vector<LeveledDiagram>& list) {
    auto app = AppDelegate_Base::sharedDelegate();
    if (!app || !app->database().isOpen() || app->isReadOnly()) return;
    SaveJournal journal(app->database());
    for (const auto& e : list) e.diagram->save();
    if (auto done = journal.commit(); !done) {
        AppDelegate_Base::reportShared(AppDelegate_Base::unsavedMessage(done));
    }
}

namespace lntarchiver {

template <class Record>
lntjson::Json recordArray(const RecordSet<Record>& set, kivLntArchiver& archiver) {
    lntjson::Json a = lntjson::Json::array();
    for (const auto& r : *set) a.push_back(lntjson::jsonCollection(*r, archiver));
    return a;
}

// Writes JSON text exactly as one dump of a whole document would (no spaces, each object's
// members in key order), a value at a time, so that the document is never held as a tree.
class DocumentWriter {
public:
    explicit DocumentWriter(std::string& out)
        : out_(out), dump_(nlohmann::detail::output_adapter<char>(out), ' ', lntjson::Json::error_handler_t::strict) {}
    void value(const lntjson::Json& v) { dump_.dump(v, false, false, 0); }
    // The members of `j` in key order; `stream` writes the value of a member it answers true for.
    void object(const lntjson::Json& j, const std::function<bool(const std::string&)>& stream) {
        out_ += '{';
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it != j.begin()) out_ += ',';
            value(lntjson::Json(it.key()));
            out_ += ':';
            if (!stream(it.key())) value(*it);
        }
        out_ += '}';
    }
    void put(char c) { out_ += c; }
    // An array of the values `each` hands to its writer.
    void array(const std::function<void(const std::function<void(const lntjson::Json&)>&)>& each) {
        put('[');
        bool first = true;
        each([&](const lntjson::Json& element) {
            if (!first) put(',');
            first = false;
            value(element);
        });
        put(']');
    }

private:
    std::string& out_;
    nlohmann::detail::serializer<lntjson::Json> dump_;
};

// A diagram, its records made one at a time as they are written.
void writeDiagram(DocumentWriter& writer, kivDiagramm& diagram, kivLntArchiver& archiver) {
    writer.object(lntjson::diagramMembers(diagram, archiver), [&](const std::string& key) {
        if (key != kObjects && key != kLinks) return false;
        writer.array([&](const auto& put) { lntjson::forEachListed(diagram, key == kObjects, archiver, put); });
        return true;
    });
}

// The document for the diagram ("diagrams", "resources", "calendars"), as text. The records are
// made in the order the archiver names attachments by: the diagrams, then the registries.
std::optional<std::string> documentText(const std::shared_ptr<kivDiagramm>& diagram, kivLntArchiver& archiver,
                                        std::string& error) {
    using lntjson::Json;
    std::vector<kivLntArchiver::LeveledDiagram> list;
    kivLntArchiver::addDiagramm(diagram, 0, list);
    kivLntArchiver::saveForIdentity(list);
    auto calendars = diagram->usedCalendars(std::nullopt);
    auto workResources = diagram->usedWorkResources(std::nullopt);
    // Materials through the whole tree, as calendars, resources and locations are.
    auto materials = diagram->usedMaterialResources(RecordSet<kivMaterialResource>{});
    auto locations = diagram->usedLocations(std::nullopt);
    registryrecords::addResourceCalendars(calendars, workResources);
    Json doc = Json::object();
    doc[kDiagrams] = nullptr;
    doc[kResources] = nullptr;
    if (calendars && !calendars->empty()) doc[kCalendars] = nullptr;
    std::string text;
    try {
        DocumentWriter writer(text);
        writer.object(doc, [&](const std::string& key) {
            if (key == kDiagrams) {
                writer.put('[');
                for (size_t i = 0; i < list.size(); ++i) {
                    if (i > 0) writer.put(',');
                    writeDiagram(writer, *list[i].diagram, archiver);
                }
                writer.put(']');
            } else if (key == kResources) {
                Json resources = Json::object();
                if (workResources && !workResources->empty()) resources[kWorkResources] = recordArray(workResources, archiver);
                if (materials && !materials->empty()) resources[kMaterialResources] = recordArray(materials, archiver);
                if (locations && !locations->empty()) resources[kLocationResources] = recordArray(locations, archiver);
                writer.value(resources);
            } else {
                writer.array([&](const auto& put) {
                    for (const auto& c : *calendars) put(lntjson::jsonCollection(*c));
                });
            }
            return true;
        });
    } catch (const Json::exception& e) {
        error = platform::format(kNotSerialised, std::string(e.what()));
        return std::nullopt;
    }
    return text;
}

}  // namespace lntarchiver

std::optional<std::string> kivLntArchiver::exportText(const std::shared_ptr<kivDiagramm>& diagram) {
    error_.clear();
    if (isImport_) {
        error_ = lntarchiver::kOpenedForImport;
        return std::nullopt;
    }
    if (!diagram) return std::nullopt;
    clearAttachments();
    auto text = lntarchiver::documentText(diagram, *this, error_);
    clearAttachments();
    return text;
}

bool kivLntArchiver::exportDiagram(const std::shared_ptr<kivDiagramm>& diagram) {
    error_.clear();
    if (isImport_) {
        error_ = lntarchiver::kOpenedForImport;
        return false;
    }
    if (!diagram) return false;
    clearAttachments();
    writer_ = std::make_unique<LntZipWriter>(path_);
    if (!writer_->isOpen()) {
        error_ = writer_->error();
        writer_.reset();
        return false;
    }
    auto text = lntarchiver::documentText(diagram, *this, error_);
    clearAttachments();
    bool ok = text && writer_->addEntry(lntarchiver::kDocumentEntry, *text) && writer_->finish();
    if (!ok && error_.empty()) error_ = writer_->error();
    writer_.reset();
    return ok;
}

// ---- import ----

std::shared_ptr<kivDiagramm> kivLntArchiver::importDiagram() {
    error_.clear();
    if (!isImport_) {
        error_ = lntarchiver::kOpenedForExport;
        return nullptr;
    }
    // The archive is opened once. Its document is counted as it streams, so that a file past the
    // bound is refused before any of it is held (exchange/DocumentLimits.h); the parser counts
    // again what it builds.
    LntRecordCount count;
    const LntZipReader::Look look{lntarchiver::kDocumentEntry, [&](std::string_view piece) {
                                      count.feed(piece);
                                      return count.records() <= recordLimit_ && !count.tooDeep();
                                  }};
    reader_ = std::make_unique<LntZipReader>();
    // A quit stops the reading of a large archive rather than wait for it.
    if (!reader_->open(path_, lntarchiver::keepReading, &look)) {
        if (!lntarchiver::keepReading()) {
            error_ = lntarchiver::kStopped;
        } else if (count.tooDeep()) {
            error_ = lntarchiver::kTooDeep;
        } else if (count.records() > recordLimit_) {
            error_ = platform::format(lntarchiver::kTooManyRecords, static_cast<int64_t>(recordLimit_));
        } else {
            error_ = platform::format(lntarchiver::kDamaged, reader_->error());
        }
        reader_.reset();
        return nullptr;
    }
    const std::vector<uint8_t>* bytes = reader_->entry(lntarchiver::kDocumentEntry);
    if (bytes == nullptr || bytes->empty()) {
        error_ = lntarchiver::kNoDocument;
        return nullptr;
    }
    // Parsed where the archive holds it: a copy would double the document in memory.
    return importDocument(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::shared_ptr<kivDiagramm> kivLntArchiver::importText(const std::string& text) {
    error_.clear();
    return importDocument(text);
}

std::shared_ptr<kivDiagramm> kivLntArchiver::importDocument(std::string_view text) {
    using lntjson::Json;
    namespace la = lntarchiver;
    if (text.empty()) {
        error_ = la::kNoDocument;
        return nullptr;
    }
    if (!la::nestingWithin(text)) {
        error_ = la::kTooDeep;
        return nullptr;
    }
    // The document's outline: its records are decoded from the text later, list by list and
    // diagram by diagram, each value within the bound it was measured against here.
    lntstream::Limits limits{recordLimit_, la::keepReading};
    limits.valueBytes = documentlimits::kImportedValueBytes;
    limits.spans = kMaxDiagrams;
    lntstream::Outline outline;
    if (!la::parsed([&] { outline = lntstream::scan(text, limits); }, recordLimit_, error_)) return nullptr;
    if (!outline.isObject) {
        error_ = la::kNotObject;
        return nullptr;
    }
    if (!outline.hasDiagrams || outline.diagrams == 0) {
        error_ = la::kNoDiagrams;
        return nullptr;
    }
    const std::vector<lntstream::DiagramSpan>& spans = outline.spans;
    if (spans.front().begin == spans.front().end) {
        error_ = la::kNoRoot;
        return nullptr;
    }
    if (outline.diagrams > kMaxDiagrams) {
        error_ = platform::format(la::kTooMany, static_cast<int64_t>(kMaxDiagrams), std::string(la::kDiagrams));
        return nullptr;
    }
    // The model walks a tree level by level: a deeper one is refused.
    if (la::drillDownHeight(spans) > kMaxNesting) {
        error_ = platform::format(la::kTooDeepTree, static_cast<int64_t>(kMaxNesting));
        return nullptr;
    }
    const std::pair<const char*, const lntstream::ListAt*> registries[] = {
        {la::kLocationResources, &outline.locations},
        {la::kMaterialResources, &outline.materials},
        {la::kWorkResources, &outline.workResources}};
    for (const auto& [key, list] : registries) {
        if (list->elements > kMaxRecords) {
            error_ = platform::format(la::kTooMany, static_cast<int64_t>(kMaxRecords), std::string(key));
            return nullptr;
        }
    }
    if (outline.calendars.elements > kMaxRecords) {
        error_ = platform::format(la::kTooMany, static_cast<int64_t>(kMaxRecords), std::string(la::kCalendars));
        return nullptr;
    }
    auto app = AppDelegate_Base::sharedDelegate();
    auto importFolder = app ? app->importFolderDiagramm() : nullptr;
    if (!importFolder) {
        error_ = la::kNoImportFolder;
        return nullptr;
    }

    // From here on the file is merged: every row it adds is written in one transaction.
    std::optional<SaveJournal> journal;
    if (app->database().isOpen()) journal.emplace(app->database());

    // Calendars: an equal local calendar stands for the read one; else the read one is added.
    // The lists are read again from the text, a record at a time; the first parse measured each
    // record, so none is past its bound, and the quit is not looked at until the diagrams.
    lntstream::Limits merging{recordLimit_, {}};
    merging.valueBytes = limits.valueBytes;
    auto eachRecord = [&](const lntstream::ListAt& list, const std::function<void(const Json&)>& merge) {
        return la::parsed(
            [&] {
                lntstream::forEachElement(text, list, merging, [&](const Json& element) {
                    if (element.is_object()) merge(element);
                });
            },
            recordLimit_, error_);
    };
    bool addedCalendar = false;
    if (!eachRecord(outline.calendars, [&](const Json& element) {
            auto read = lntjson::calendarWithJsonCollection(element);
            auto local = kivCalendar::equalCalendar(read);
            if (!local) {
                kivCalendar::addCalendar(read);
                local = read;
                addedCalendar = true;
            }
            la::mapRecord(calendars_, element, local);
        })) {
        return nullptr;
    }
    if (addedCalendar) kivCalendar::saveCalendars();

    // Registries: locations, materials, then work resources.
    const bool merged =
        eachRecord(outline.locations,
                   [&](const Json& element) {
                       auto read = lntjson::locationWithJsonCollection(element, *this);
                       auto local = registryrecords::mergeRecord(read, kivLocation::equalLocation(read),
                                                                 &kivLocation::addLocation);
                       la::mapRecord(locations_, element, local);
                   }) &&
        eachRecord(outline.materials,
                   [&](const Json& element) {
                       auto read = lntjson::materialResourceWithJsonCollection(element, *this);
                       auto local = registryrecords::mergeRecord(read, kivMaterialResource::equalResource(read),
                                                                 &kivMaterialResource::addMtResource);
                       la::mapRecord(materialResources_, element, local);
                   }) &&
        eachRecord(outline.workResources, [&](const Json& element) {
            auto read = lntjson::workResourceWithJsonCollection(element, *this);
            auto local = registryrecords::mergeRecord(read, kivWorkResource::equalResource(read),
                                                      &kivWorkResource::addWorkResource);
            la::mapRecord(workResources_, element, local);
        });
    if (!merged) return nullptr;

    // Diagrams, last to first: every drill-down is read before the object that holds it. Each
    // diagram's records are decoded as its text is parsed again, one element at a time.
    std::shared_ptr<kivDiagramm> root;
    limits.counted = 0;
    for (size_t i = spans.size(); i-- > 0;) {
        const lntstream::DiagramSpan& span = spans[i];
        if (span.end == span.begin) continue;  // an element that is no object
        auto d = kivDiagramm::diagrammWithName(std::nullopt, platform::Rect{});
        diagrams_.push_back(d);
        lntjson::DiagramRecords records;
        if (span.objectsAt != lntstream::kNowhere) records.objects.emplace();
        if (span.linksAt != lntstream::kNowhere) records.links.emplace();
        bool read = false;
        {
            // A quit cuts a large diagram short too.
            cutshort::Scope readingMayBeCut;
            Json members;
            read = la::parsed(
                [&] {
                    members = lntstream::decodeDiagram(
                        text, span, limits, [&](const Json& e) { lntjson::readListElement(e, *this, records, true); },
                        [&](const Json& e) { lntjson::readListElement(e, *this, records, false); });
                },
                recordLimit_, error_);
            if (read) lntjson::setupFromJsonCollection(*d, members, records, *this);
        }
        // A quit stops the reading between diagrams; what was read leaves the cache again.
        if (read && !la::keepReading()) {
            error_ = la::kStopped;
            read = false;
        }
        if (!read) {
            for (const auto& dropped : diagrams_) kivDiagramm::removeDiagramm(dropped);
            return nullptr;
        }
        if (auto guid = d->kivGUID()) diagramsByGUID_.emplace(*guid, d);
        if (i == 0) root = d;
    }
    // The tree enters the diagram cache; a diagram that no object of the tree took hangs
    // nowhere and stays out, unsaved.
    la::enterIntoCache(root);
    // The document and the archive's entries are done with: the saves below reuse their memory
    // instead of taking fresh pages. (`text` may lie in the archive's entries.)
    outline = lntstream::Outline{};
    reader_.reset();

    platform::log::info("Read " + platform::log::quoted(path_) + ": its tree now joins the import folder");
    // A new folder in the import folder, named after the root, holds the tree.
    auto folder = makeRecord<kivFolder>(root->safeName(), importFolder->safeRectForRect(la::kFolderRect));
    importFolder->addObject(folder);
    folder->save();
    importFolder->fitSize();
    if (!hangImported(*importFolder, folder, root)) {
        error_ = la::kStopped;
        return nullptr;
    }
    if (journal) {
        // Not committed: the records keep their need to be saved and the next save writes them.
        if (auto done = journal->commit(); !done) {
            error_ = AppDelegate_Base::unsavedMessage(done);
            return nullptr;
        }
    }
    return root;
}
