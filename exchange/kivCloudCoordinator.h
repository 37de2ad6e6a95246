#pragma once
// The single cloud coordinator of shared folders: it follows the user's cloud switch and the
// container's identity, writes the documents of shared diagrams into the container, deletes
// those of folders that stop sharing, watches the container for documents others wrote and
// merges them into the local model, and keeps each folder's cloud versions within the limit.
//
// Status machine (status()):
//   0 off by the user, 1 active, 2 account changed, 3 starting, 4 not available, 5 halted.
//   creation: switch on -> 3 (then as startCloud goes); switch off -> 0.
//   startCloud (switch on): -> 3; no remembered and no current identity -> 4;
//   the container found while 2 or 3 -> 1 (the presenter is registered).
//   1 -> 4 on an identity change that leaves no identity; 1 -> code on halt or stop (0 when
//   switched off); any other status is left alone by halt and stop. Halting and stopping
//   unregister the presenter; documents are written, deleted and merged only in status 1.
//
// Threads: the model work (queueing, building a document's bytes, merging) runs on the main
// loop under the model lock; the container look-up and the document writes and deletes run on
// the coordinator's own worker thread; presenter callbacks arrive on the container's delivery
// thread, which reads the document under file coordination (never half-written) and hands
// the bytes to the main loop. A document reported on the main loop is read on the worker
// thread, and none is read past the size a diagram archive may have. The coordinator lock
// (recursive) is taken before the list lock and before the database lock; a merge or a
// document write holds it throughout.
//
// What is never lost: a conflict copy a sync tool leaves (or a copy whose name holds a space)
// is removed only after its content was merged or found merged already, whatever order its
// events come in and at the gather of a launch too; the side whose diagram a newer document
// replaces keeps its own last state as a local version ("My version: …") when that state
// holds work the newer one lacks, and sends it up as a document of its own that every other
// side files as a cloud version. Which state is newer follows the change counts a document
// carries and, for equal counts, its content, never the clocks alone (CloudDocumentStates.h);
// a side whose state wins over the document's writes it back. A shared folder deleted on one
// side ends shared nowhere, kept unshared by the others (kivCloudCoordinator_withdrawn.cpp). A body merged or written before (the ledger) is not merged
// again, and a document is not rewritten with the bytes it holds. A document reported while
// the side runs is taken for the side's own write only when it holds the bytes written: another
// writer's file may carry the same date. Otherwise a merge queues nothing for upload: what it
// leaves unsaved is marked as not to be uploaded until the user changes it. A document that
// cannot be read is read again once it has stood still, and only then set aside and reported.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Vocabulary.h"
#include "exchange/CloudDocumentStates.h"
#include "exchange/CloudPublishedMark.h"
#include "platform/services/cloud/IdentityToken.h"

class kivDiagramm;
class kivFolder;
class kivFolderVersion;
class kivDiagrammStore;
namespace platform {
struct Notification;
}
namespace platform::services {
class CloudContainer;
class MetadataQuery;
struct FileVersion;
}  // namespace platform::services

// Posted (when idle) when version sync replaced cached diagrams. User info: for each replaced
// diagram, its identifier in decimal as the key and the replacing std::shared_ptr<kivDiagramm>.
inline constexpr const char* DiagramReplacedNotification = "zendrak.Plenvio:Diagram_replaced";
// Posted (when idle, no sender, no user info) when the cloud status changes.
inline constexpr const char* CloudStatusNotification = "zendrak.Plenvio:iCloud";

// The name of a version the merge files beside the current state (filled with its date).
inline constexpr const char* kCloudVersionNameFormat = "iCloud: %@";
// Logged when an incoming state is here already.
inline constexpr const char* kSkippedDuplicateLog = "Skipped dublicate version";
// Logged when a catalog document's body was merged already (a catalog files no version).
inline constexpr const char* kSkippedCatalogLog = "Skipped a catalog document merged already";

// User-defaults keys.
inline constexpr const char* kCloudEnabledKey = "zendrak.Plenvio:cloud_enabled";
inline constexpr const char* kCloudVersionsCountKey = "zendrak.Plenvio:cloud_versions_count";
inline constexpr const char* kCloudTokenKey = "zendrak.Plenvio:cloud_identity";
// The catalog document this side wrote last of each diagram ("GUID\tFINGERPRINT" entries): a
// folder switched to versions whose document is still that catalog has no other side's state
// to take first.
inline constexpr const char* kCloudCatalogWrittenKey = "zendrak.Plenvio:cloud_catalog_written";

class kivCloudCoordinator {
public:
    enum Status : int32_t {
        StatusOff = 0,
        StatusActive = 1,
        StatusAccountChanged = 2,
        StatusStarting = 3,
        StatusNotAvailable = 4,
        StatusHalted = 5,
    };

    // The shared coordinator, made on first use (launch makes it).
    static kivCloudCoordinator& coordinator();
    static int32_t cloudStatus();
    static std::string cloudStatusDescription(int32_t code);
    static void iCloudPost();
    // The document name of a diagram: its GUID with ".fpvn"; nothing without a GUID.
    static std::optional<std::string> fileNameFor(const std::shared_ptr<kivDiagramm>& d);
    static bool isCloudVersion(const std::shared_ptr<kivFolderVersion>& v);

    ~kivCloudCoordinator();

    // ---- settings ----
    bool isCloudEnabled() const { return isCloudEnabled_; }
    void setIsCloudEnabled(bool on);
    int64_t versionsCount() const { return versionsCount_; }
    void setVersionsCount(int64_t count);
    int32_t status() const { return status_.load(); }
    bool isNeedFullCloudSync() const { return isNeedFullCloudSync_; }

    // ---- lifecycle ----
    void startCloud();
    void stopCloud(int32_t code);
    void haltCloud(int32_t code);
    void iCloudAccountAvailabilityChanged(const platform::Notification& n);
    void pauseFilePresenting();
    void activateFilePresenting();
    std::optional<std::string> ubiquityContainer() const;

    // ---- uploads ----
    void diagrammNeedSync(const std::shared_ptr<kivDiagramm>& d);
    void syncDiagrams();
    void syncAllDiagrams();
    void saveDiagrammToCloud(const std::shared_ptr<kivDiagramm>& d);
    void removeFromCloud(const std::shared_ptr<kivDiagramm>& d);
    std::optional<std::string> urlFor(const std::shared_ptr<kivDiagramm>& d);
    std::vector<std::shared_ptr<kivDiagramm>> syncList();
    std::vector<std::shared_ptr<kivDiagramm>> skipSyncList();

    // ---- incoming documents ----
    void initiateSearch();
    void initalGatherComplete();
    // Decides on a reported document and merges it when needed. Any thread: the document is
    // read where it is called (called on the main loop: on the worker thread), the merge runs on
    // the main loop.
    void checkAndUpdateFromURL(const std::string& url);
    bool fileIsDownloaded(const std::string& url);
    bool downloadFileIfNotAvailable(const std::string& url);
    // Main thread: the whole merge of one document (read under file coordination).
    void updateFolderFrom(const std::string& url);
    // Main thread: the merge of a document's bytes read from `url`.
    void updateFolderFrom(const std::string& url, const std::vector<uint8_t>& bytes);
    void removeOldCloudVersions(const std::shared_ptr<kivFolder>& folder);

    // ---- invariants (kivCloudCoordinator_verify.cpp) ----
    // What breaks the status machine above, or the upload and skip lists, empty when nothing
    // does. Main thread. `atRest`: no merge and no document build is under way, so the skip
    // list and what a merge hands on to its end are empty too.
    std::string verify(bool atRest) const;

    // ---- for tests ----
    // Main thread: waits until the worker thread has nothing queued or running, then lets
    // the main loop handle what the worker handed it.
    void waitForCloudQueue();
    // The container the coordinator works on; nothing: the process's shared one.
    static void setContainerForTesting(std::shared_ptr<platform::services::CloudContainer> container);

private:
    class Presenter;
    friend class Presenter;
    kivCloudCoordinator();
    void init();
    std::shared_ptr<platform::services::CloudContainer> container() const;
    // Runs `work` on the worker thread, in order.
    void enqueueWork(std::function<void()> work);
    void workerMain();
    void stopWorker();
    void containerFound(const std::optional<std::string>& url);
    // Stops the search over the container, if one runs, and lets go of its observers.
    void endSearch();
    void unregisterPresenter();
    // saveDiagrammToCloud past its look at the container: makes the document's bytes and hands
    // them to writeDocument.
    void writeDiagramm(const std::shared_ptr<kivDiagramm>& d);
    // `mark`: the identities the store has given, noted in the cloud folder before the document.
    void writeDocument(const std::shared_ptr<kivDiagramm>& d, std::vector<uint8_t> bytes,
                       std::optional<cloudmark::Mark> mark);
    void deleteDocumentAt(const std::string& url);
    void removeGainedVersion(const platform::services::FileVersion& version);
    // Reads a reported document and merges it on the main loop; `afterMerge` runs there once
    // the body was merged or found merged already (not when it could not be read or decoded).
    void takeDocument(const std::string& url, bool isCopy, std::function<void()> afterMerge);
    // The main loop's merge of a document read whole: a model item, in order with the others.
    void mergeOnMain(const std::string& url, const std::vector<uint8_t>& bytes, std::function<void()> afterMerge);
    enum class Outcome {
        Merged,    // merged now, or found merged before
        NotWhole,  // not readable yet: read again once the file has stood still
        Refused,   // not merged (the cloud went off, or the document is set aside)
    };
    // The merge of a body unless the ledger knows it.
    Outcome mergeIfNew(const std::string& url, const std::vector<uint8_t>& bytes);
    bool isInSkipList(const kivDiagramm* d);
    void addToSkipList(const std::shared_ptr<kivDiagramm>& d);
    void removeFromSkipList(const std::shared_ptr<kivDiagramm>& d);
    // Notes the file at `path` as this side's own last write of its document (`body`: the
    // fingerprint of the bytes written).
    void rememberStamp(const std::string& path, const std::string& body);
    // Whether `bytes`, read from `url`, are this side's own last write reported back: the file
    // has the date it had after that write and holds the bytes written.
    bool isOwnLastWrite(const std::string& url, const std::vector<uint8_t>& bytes);
    // Merges a document read whole (`body`: its fingerprint); NO when it cannot be read (the
    // reason in `readError`), and then nothing was written.
    bool mergeDocument(const std::vector<uint8_t>& bytes, const std::string& body, std::string* readError = nullptr);
    // How keepOwnVersion knows whether the local state holds work the incoming one lacks.
    enum class OwnWork {
        Counted,      // the change counts say it holds work of this side
        ChangedHere,  // by the dates: it changed here since its last write or merge
        Compared,     // by the dates: compared with the incoming tree
        OtherSide,    // the change counts say it holds another side's work, unseen by the incoming one
    };
    // Before `incoming` replaces `local`: keeps local's state as a version of its folder when it
    // holds work the incoming diagram lacks, unless the folder shows or keeps a state that looks
    // the same. This side's own work is kept as "My version" and goes up as a document of its
    // own once the merge is done (another side files it as a cloud version); another side's as
    // a cloud version.
    void keepOwnVersion(const std::shared_ptr<kivDiagramm>& local, const std::shared_ptr<kivDiagramm>& incoming,
                        OwnWork how);
    // A name for a new version of `folder` no other version of it has: the localised `format`
    // filled with the date (to the second with `seconds`), and a number after it where that is
    // taken.
    static std::string versionName(const std::shared_ptr<kivFolder>& folder, const char* format, const OptDate& date,
                                   bool seconds = false);
    // Keeps at most versionsCount of the folder's versions for which `kind` holds, deleting the
    // oldest first (the rule of removeOldCloudVersions); `keep`, the version just kept, is never
    // deleted.
    void pruneVersions(const std::shared_ptr<kivFolder>& folder, bool (kivFolderVersion::*kind)() const,
                       const std::shared_ptr<kivFolderVersion>& keep = nullptr);

    // ---- which state is current (kivCloudCoordinator_states.cpp) ----
    enum class Verdict {
        Same,             // the incoming state is the local one
        Take,             // the incoming state replaces the local one
        TakeKeepingOwn,   // ... and the local one holds work of this side it has not seen
        TakeKeepingOther,  // ... and the local one holds another side's work it has not seen
        Keep,             // the local state stays, and is written back
        ByDates,          // no counts on one side: the change dates decide, as before
        ByDatesChangedHere,  // ... and the local state changed since its last write or merge
    };
    // `counts`, `seen`: the document's change counts and the counts they fold; `body`: the
    // fingerprint of the incoming document (noted when it holds the local state).
    Verdict judgeIncoming(const std::shared_ptr<kivDiagramm>& local, const std::shared_ptr<kivDiagramm>& incoming,
                          const OptString& counts, const OptString& seen, const std::string& body);
    // Whether a document of `guid` with the counts `theirs`, which this side never exchanged
    // (`held`: its record, without counts), carries this side's name or a GUID its store made.
    static bool isOwnUnknown(const std::string& guid, const cloudstates::Counts& theirs,
                             const std::optional<cloudstates::Record>& held);
    // `d` became the current diagram of its document from an incoming body.
    void noteTaken(const std::shared_ptr<kivDiagramm>& d, const OptString& counts, const OptString& seen,
                   const std::string& body);

    // ---- the steps of mergeDocument (kivCloudCoordinator_merge.cpp) ----
    class SkipListed;  // a diagram in the skip list while the guard lives
    class QuietMerge;  // nothing the merge changes is uploaded by it
    // A local copy outside a shared folder: its folder takes the document's mode. NO when the
    // copy has no folder to take it, and the merge ends.
    bool shareLocalFolder(const std::shared_ptr<kivDiagramm>& local, int32_t mode);
    // `body`: the document's fingerprint, noted as exchanged when the document is a catalog.
    void mergeAsCatalog(const std::shared_ptr<kivDiagramm>& local, const std::shared_ptr<kivDiagramm>& incoming,
                        const OptString& guid, int32_t incomingMode, const std::string& body);
    void mergeAsVersion(const kivDiagrammStore& store, const std::shared_ptr<kivDiagramm>& local,
                        const std::shared_ptr<kivDiagramm>& incoming, const OptString& guid, const std::string& body);
    void replaceLocalCopy(Verdict verdict, const std::shared_ptr<kivDiagramm>& local,
                          const std::shared_ptr<kivDiagramm>& incoming);
    void placeVersion(const kivDiagrammStore& store, const std::shared_ptr<kivDiagramm>& incoming, const OptString& guid,
                      bool keepsLocal, const std::string& body);
    void placeInFolder(const std::shared_ptr<kivFolder>& folder, const std::shared_ptr<kivDiagramm>& incoming,
                       const OptString& guid, const OptDate& stamp, int32_t incomingMode);
    // The bytes of `d`'s document in `mode`, with their change counts (mode 2), noted as written.
    std::vector<uint8_t> makeDocument(const std::shared_ptr<kivDiagramm>& d, int32_t mode);
    // A catalog document of `guid` written (`written`) or merged (`body`, its fingerprint): this
    // side exchanged it, so that its going away and its return are told as a version
    // document's are.
    void noteCatalog(const OptString& guid, const std::string& body, bool written);
    // Before `d` goes up as versions: a diagram this side never wrote or took with counts that
    // holds only folders (its folder shared as a catalog here until now) adds nothing of this
    // side's own, and written it would count as a state that could replace the objects another
    // side shares. When its document is in the container, that is merged instead (also when
    // merged before as a catalog) and YES comes back: nothing is written (when the merge finds
    // this side's diagram newer after all, it sends it with writeDiagramm). A document that is
    // still the catalog this side wrote last holds nothing of another side's: `d` is written,
    // so that of the sides holding such a diagram one, the catalog's writer, goes first.
    bool takesDocumentFirst(const std::shared_ptr<kivDiagramm>& d);
    // The document `name` holds a body seen before that is not this side's current state (an
    // older one, or the one the record names while the store holds a later edit): that state
    // goes up again.
    void sendIfBehind(const std::string& name, const std::string& body);
    // Queues the documents a save changed since their last write.
    void queueChangedDocuments();
    // Whether `d`'s state is the one its document was last written or taken with (a save that
    // changed nothing): then no new state is written.
    bool isWrittenAlready(const std::shared_ptr<kivDiagramm>& d);
    // Whether `d` is the diagram of a version its folder keeps for this installation alone.
    static bool isKeptOnThisSide(const std::shared_ptr<kivDiagramm>& d);

    // ---- shared folders deleted elsewhere (kivCloudCoordinator_withdrawn.cpp) ----
    // Whether this side took the document of `guid` (or of the diagram `ref` names) out of the
    // container on purpose: one that turns up again is taken out again, never shared here.
    static bool isWithdrawnHere(const OptString& guid, const OptString& ref);
    // The document at `url` is one this side withdrew, and holds no shared diagram here: it is
    // taken out again. YES when it was.
    bool takeOutIfWithdrawn(const std::string& url);
    // After a gather that found the documents named `present`: a folder whose document this side
    // exchanged and that is gone stops sharing.
    void followGoneDocuments(const std::vector<std::string>& present);
    // A document at `url` was deleted (any thread): once it has stayed away for kStandStill
    // seconds, its folder stops sharing.
    void documentGone(const std::string& url);
    // Main loop: the folder of the document `guid` stops sharing when the document is still gone.
    void stopSharingGone(const std::string& guid);
    // `folder` shares again, its document `guid` back: when it had stopped here because the
    // document was gone, that is forgotten and the user told.
    void followReturn(const std::shared_ptr<kivFolder>& folder, const OptString& guid);

    // ---- documents not whole yet (kivCloudCoordinator_setAside.cpp) ----
    // Seconds a document must stand still (unreadable, or gone) before the side acts on it:
    // longer than a sync tool pauses in the middle of a file.
    static constexpr double kStandStill = 10;
    // Whether these bytes of `name` failed to read before, at least the stand-still interval
    // ago (the file stood still since); otherwise they are remembered as failed now.
    bool hasStoodStill(const std::string& name, const std::vector<uint8_t>& bytes);
    void forgetUnsettled(const std::string& name);
    // Reads the document again once a file that was not whole may have stood still.
    void readAgainLater(const std::string& url, std::function<void()> afterMerge);

    // ---- documents set aside (kivCloudCoordinator_setAside.cpp) ----
    // Whether exactly these bytes of the document `name` were found unreadable before.
    bool isSetAside(const std::string& name, const std::vector<uint8_t>& bytes);
    // Remembers the document's bytes as unreadable and reports it (once: later reads of the
    // same bytes are skipped), naming the folder when it is known. The file stays where it is.
    void setAside(const std::string& name, const std::vector<uint8_t>& bytes, const std::string& reason,
                  const std::string& folder = {});

    std::atomic<int32_t> status_{StatusStarting};
    std::atomic<bool> isCloudEnabled_{false};
    int64_t versionsCount_ = 10;
    std::optional<platform::services::IdentityToken> iCloudToken_;
    bool isNeedFullCloudSync_ = false;
    bool observingIdentity_ = false;

    mutable std::recursive_mutex lock_;  // the coordinator lock
    mutable std::mutex listLock_;        // guards syncList_
    std::vector<std::shared_ptr<kivDiagramm>> syncList_;
    // The skip list has its own lock: saves ask it while holding the database lock, and the
    // coordinator lock is held while writing to the database, so asking under the coordinator
    // lock would take the two in both orders.
    mutable std::mutex skipLock_;
    std::vector<std::shared_ptr<kivDiagramm>> skipSyncList_;  // under skipLock_
    // This side's last write of each document, by file name: the file's date after the write
    // and the fingerprint of the bytes written. Under lock_.
    std::map<std::string, std::pair<double, std::string>> selfFilesStamps_;
    // Documents that failed to read, by name: the fingerprint of the bytes and when they failed
    // first. Under lock_.
    std::map<std::string, std::pair<std::string, double>> unsettled_;
    // The local state a merge found newer than the document's: written once the merge is done.
    std::shared_ptr<kivDiagramm> sendAfterMerge_;  // under lock_
    // States of this side's own a merge kept as versions: each goes up as a document of its
    // own once the merge is done. Under lock_.
    std::vector<std::shared_ptr<kivDiagramm>> publishAfterMerge_;
    // Why the merge refused a document it read whole (set aside once the merge is done). Under lock_.
    std::string refusal_;
    std::string refusedFolder_;  // the name of the refused document's folder. Under lock_.
    // The merge found the document withdrawn here: it is taken out of the container. Under lock_.
    bool takeOut_ = false;
    // The merge took only the folders of a versions document (a catalog here): its body is not
    // remembered as merged. Under lock_.
    bool takenInPart_ = false;
    // Documents merged again at their next read even when their body was merged before (a
    // folder's mode changed here since); the ask ends at that read, whatever it brings. Under lock_.
    std::set<std::string> mergeAgain_;
    // A folder stops sharing here only, its document gone (main loop): removeFromCloud leaves
    // the documents and withdraws nothing.
    bool stoppingHere_ = false;
    // The container holds the documents the states' records know (it is the one they were kept
    // with): only then does a document gone from it mean another side took it out.
    bool containerHoldsRecords_ = false;
    std::optional<std::string> ubiquityContainer_;            // under lock_

    std::shared_ptr<Presenter> presenter_;
    // The container the presenter is registered with, held until it is unregistered: the shared
    // container is a static that may end before the shared coordinator does (a process that
    // returns from main with the cloud on), and a container let go elsewhere (a reset) must
    // never end on its own delivery thread.
    std::shared_ptr<platform::services::CloudContainer> presentedIn_;
    bool presenterRegistered_ = false;
    std::shared_ptr<platform::services::MetadataQuery> metadataSearch_;
    std::vector<uint64_t> queryObservers_;

    // Work handed to the main loop holds this weakly: what comes due after the coordinator
    // is gone (a reset) does nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    std::mutex workMutex_;
    std::condition_variable workCV_;
    std::deque<std::function<void()>> work_;
    bool working_ = false;
    bool stopping_ = false;
    std::thread worker_;
};
