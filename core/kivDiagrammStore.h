#pragma once
// The root record of a diagram archive (single-diagram file or cloud file): the diagram, the
// calendars and registry records it uses, and the sharing mode the file was written in.
//
// While it codes a diagram it is the coder's delegate, so folders and versions can ask for the
// sharing mode of the file being read or written: the writer sets it; on reading, the store
// reads its mode before anything else and, for a cloud mode, makes itself the delegate of the
// unarchiver for the records decoded after it (and puts the earlier delegate back when done).
// A store without a diagram writes nothing, not even its mode.
//
// A cloud document in versions mode also carries the change counts of the state it holds
// ("kivDiagrammStore-changeCounts", a text; exchange/CloudDocumentStates.h says what it means)
// and, where those fold many sides into one entry, the counts they fold
// ("kivDiagrammStore-seenCounts", a text of the same form); a cloud document also carries the
// GUID of the folder its diagram belongs to ("kivDiagrammStore-folderGUID"): added after the
// other keys, which keep their meaning; readers that do not know them pass them over, and a
// document without them reads with none.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/kivObject.h"
#include "platform/foundation/archives/Coding.h"

class kivDiagramm;
class kivCalendar;
class kivWorkResource;
class kivMaterialResource;
class kivLocation;

class kivDiagrammStore : public platform::Coding, public platform::CoderDelegate {
public:
    static std::shared_ptr<kivDiagrammStore> create() { return std::make_shared<kivDiagrammStore>(); }
    static void registerCodingClass();
    // The record classes a diagram archive may hold (diagrams, objects and their links,
    // calendars, registry records and the store itself).
    static std::vector<std::string> archiveClasses();

    // ---- the fields ----
    const std::shared_ptr<kivDiagramm>& storedDiagramm() const { return storedDiagramm_; }
    void setStoredDiagramm(const std::shared_ptr<kivDiagramm>& d) { storedDiagramm_ = d; }
    const RecordSet<kivCalendar>& usedCalendars() const { return usedCalendars_; }
    void setUsedCalendars(const RecordSet<kivCalendar>& v) { usedCalendars_ = v; }
    const RecordSet<kivMaterialResource>& usedMaterialResources() const { return usedMaterialResources_; }
    void setUsedMaterialResources(const RecordSet<kivMaterialResource>& v) { usedMaterialResources_ = v; }
    const RecordSet<kivWorkResource>& usedWorkResources() const { return usedWorkResources_; }
    void setUsedWorkResources(const RecordSet<kivWorkResource>& v) { usedWorkResources_ = v; }
    const RecordSet<kivLocation>& usedLocations() const { return usedLocations_; }
    void setUsedLocations(const RecordSet<kivLocation>& v) { usedLocations_ = v; }
    // 0 file export, 1 cloud catalog, 2 cloud versions.
    int32_t syncMode() const { return syncMode_; }
    void setSyncMode(int32_t mode) { syncMode_ = mode; }
    // The change counts of the state a cloud document holds; nothing when it carries none.
    const OptString& changeCounts() const { return changeCounts_; }
    void setChangeCounts(const OptString& v) { changeCounts_ = v; }
    // The GUID of the folder whose diagram (current or kept as a version) a cloud document
    // holds; nothing when it names none (a catalog, or a document of an older installation).
    const OptString& folderGUID() const { return folderGUID_; }
    void setFolderGUID(const OptString& v) { folderGUID_ = v; }
    // Beside change counts that fold many sides into one entry, the counts they fold; nothing
    // when the document carries none (its counts fold nothing, or an older installation wrote it).
    const OptString& seenCounts() const { return seenCounts_; }
    void setSeenCounts(const OptString& v) { seenCounts_ = v; }
    // Not archived: the stored diagram's GUID, set when a file is read.
    const OptString& rootGUID() const { return rootGUID_; }
    void setRootGUID(const OptString& v) { rootGUID_ = v; }
    // Not archived: why reading a file gave no diagram; empty otherwise.
    const std::string& readError() const { return readError_; }
    void setReadError(const std::string& v) { readError_ = v; }

    // The sharing mode of the file a coder works on: the store's mode when the coder's delegate
    // is a store, counting only the known modes; otherwise none.
    static int32_t sharingModeOf(const platform::CoderDelegate* delegate) {
        auto* store = dynamic_cast<const kivDiagrammStore*>(delegate);
        if (store == nullptr) return SyncModeNone;
        return knownSyncMode(store->syncMode_);
    }

    // ---- archive ----
    std::string codingClassName() const override { return "kivDiagrammStore"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    std::shared_ptr<kivDiagramm> storedDiagramm_;
    RecordSet<kivCalendar> usedCalendars_;
    RecordSet<kivMaterialResource> usedMaterialResources_;
    RecordSet<kivWorkResource> usedWorkResources_;
    RecordSet<kivLocation> usedLocations_;
    int32_t syncMode_ = 0;
    OptString changeCounts_;
    OptString folderGUID_;
    OptString seenCounts_;
    OptString rootGUID_;
    std::string readError_;
};
