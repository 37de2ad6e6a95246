#pragma once
// The zip exchange file: one diagram with its whole drill-down tree and the calendars, work
// resources, material resources and locations the tree uses. One archiver serves exactly one
// export or one import.
//
// Import rules:
// - Nothing is merged before the whole file is checked: the container (every entry read and
//   its CRC checked), the JSON text and the document's shape ("diagrams" a non-empty array
//   whose first element is an object) and the import folder's presence. A file that fails
//   any check changes nothing and leaves its reason in `errorMessage()`.
// - Values are read leniently: a value of the wrong JSON type is ignored, numbers accept
//   booleans as 0/1, and values outside what the model holds are clamped.
// - Calendars, then locations, materials and work resources are merged before the diagrams
//   are read, so that objects find the local record that stands for each GUID of the file.
// - The objects and links of all diagrams are bounded together: counted as the document streams
//   from the archive (opened once), and again by each parse of its text, which stops at the
//   bound. No parse holds the document as a tree: the first checks it and keeps an outline, the
//   second decodes the calendars, the registry records and each diagram's records one element
//   at a time (exchange/LntDocumentStream.h). Each value held whole (a record, a diagram's own
//   members) is bounded too (documentlimits::kImportedValueBytes): measured by the first parse,
//   so a file past it is refused before anything is merged.
// - Counts are bounded (kMaxRecords per registry list and for the calendars, kMaxDiagrams),
//   so that the merges, whose look-ups are linear, stay bounded too; so is the nesting of
//   drill-downs (kMaxNesting), which the model's tree walks descend level by level.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Vocabulary.h"
#include "exchange/DocumentLimits.h"

class kivDiagramm;
class kivObject;
class kivCalendar;
class kivWorkResource;
class kivMaterialResource;
class kivLocation;
class LntZipReader;
class LntZipWriter;
namespace platform {
class Image;
}

class kivLntArchiver {
public:
    static constexpr size_t kMaxRecords = 10000;
    static constexpr size_t kMaxDiagrams = 100000;
    static constexpr int64_t kMaxNesting = 100;

    // A diagram and its nesting level, as the export orders them.
    struct LeveledDiagram {
        std::shared_ptr<kivDiagramm> diagram;
        int64_t level = 0;
    };

    // initWithURL:import: opens the file at `path` for reading (`import`) or creates it anew.
    // An import takes a document of at most `recordLimit` objects and links over all its
    // diagrams (0: any number).
    kivLntArchiver(const std::string& path, bool import, uint64_t recordLimit = documentlimits::kImportedRecords);
    ~kivLntArchiver();
    kivLntArchiver(const kivLntArchiver&) = delete;
    kivLntArchiver& operator=(const kivLntArchiver&) = delete;

    // Writes the document for the diagram and closes the archive; NO when opened for import or
    // when the file cannot be written.
    bool exportDiagram(const std::shared_ptr<kivDiagramm>& diagram);
    // Reads, merges and saves; the imported root, hung into the import folder, or nothing.
    std::shared_ptr<kivDiagramm> importDiagram();
    // Why the last export or import failed; empty after a success.
    const std::string& errorMessage() const { return error_; }

    // Inserts the diagram and, recursively, its drill-downs, ordered by ascending level.
    static void addDiagramm(const std::shared_ptr<kivDiagramm>& diagram, int64_t level,
                            std::vector<LeveledDiagram>& list);
    // An import the quit cut short, after its tree was hung into `folder` of the import folder:
    // the folder leaves the import folder and the tree leaves the diagram cache, so nothing of
    // it is saved (its rows go with the import's transaction, which is not committed).
    static void dropImported(kivDiagramm& importFolder, const std::shared_ptr<kivObject>& folder,
                             const std::shared_ptr<kivDiagramm>& root);
    // The end of either import, once its tree is read and `folder` is new in the import folder:
    // the tree takes new identities, becomes the folder's drill-down (its runs start), enters the
    // task queues and is saved, with the folder and the import folder. Each long step stops at a
    // quit; false then, and the tree is dropped (dropImported) and out of the queues.
    static bool hangImported(kivDiagramm& importFolder, const std::shared_ptr<kivObject>& folder,
                             const std::shared_ptr<kivDiagramm>& root);
    // Saves the listed diagrams (each with its objects, links and layers) in one transaction,
    // so every record carries its row id and GUID; nothing when the store cannot be written.
    static void saveForIdentity(const std::vector<LeveledDiagram>& list);

    // ---- value encodings ----
    // "yyyy-MM-dd'T'HH:mm:ss.SSS" in UTC followed by "Z"; the current date for none.
    static std::string getISO8601String(const OptDate& date);
    static OptDate getDateFromISO8601String(const std::string& text);
    // The file's period code for a model time unit, and back.
    static int64_t periodCode(int32_t unit);
    static int32_t codePeriod(int64_t code);

    // ---- attachments ----
    // The entry name of the image's PNG data, stored once per distinct content; "" for none.
    std::string addImage(const std::shared_ptr<platform::Image>& image);
    std::string addFile(const std::string& extension, const std::vector<uint8_t>& content);
    std::string addFileNamed(const std::string& name, const std::vector<uint8_t>& content);
    // Nothing for a missing or empty entry, or data that is no image.
    std::optional<std::vector<uint8_t>> getFileData(const std::string& name) const;
    std::shared_ptr<platform::Image> getImage(const OptString& name) const;

    // ---- records standing for the file's GUIDs during an import ----
    std::shared_ptr<kivDiagramm> diagByGUID(const std::string& guid) const;
    std::shared_ptr<kivCalendar> calendarByGUID(const std::string& guid) const;
    std::shared_ptr<kivWorkResource> workResourceByGUID(const std::string& guid) const;
    std::shared_ptr<kivMaterialResource> materialResourceByGUID(const std::string& guid) const;
    std::shared_ptr<kivLocation> locationByGUID(const std::string& guid) const;

    // The document without the container, for tests and the benchmark: the JSON text of the
    // export (attachments collected but not written), and the import from such a text.
    std::optional<std::string> exportText(const std::shared_ptr<kivDiagramm>& diagram);
    std::shared_ptr<kivDiagramm> importText(const std::string& text);

private:
    std::shared_ptr<kivDiagramm> importDocument(std::string_view text);
    void clearAttachments();

    std::string path_;
    bool isImport_;
    uint64_t recordLimit_;
    std::unique_ptr<LntZipWriter> writer_;
    std::unique_ptr<LntZipReader> reader_;
    std::vector<std::vector<uint8_t>> filesData_;
    std::unordered_multimap<size_t, size_t> filesByHash_;  // content hash -> index in filesData_
    std::map<std::string, std::shared_ptr<kivCalendar>> calendars_;
    std::map<std::string, std::shared_ptr<kivWorkResource>> workResources_;
    std::map<std::string, std::shared_ptr<kivMaterialResource>> materialResources_;
    std::map<std::string, std::shared_ptr<kivLocation>> locations_;
    std::vector<std::shared_ptr<kivDiagramm>> diagrams_;
    std::unordered_map<std::string, std::shared_ptr<kivDiagramm>> diagramsByGUID_;  // first of each GUID
    std::string error_;
};
