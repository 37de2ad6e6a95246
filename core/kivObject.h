#pragma once
// The base record of every diagram element (and of the diagram itself).
//
// Invariants:
// - A new record needs a save (`isNeedSave`), has `kivID` 0 and no GUID; a row insert gives
//   it its id, after which `kivGUID()` forms "<base GUID>-<id>" once and keeps it.
// - While `isLoadingInProcess` is set (filling from a row or an archive) no setter records a
//   change; recording a change marks the record, stamps `objectTimestamp` and marks its diagram.
// - A transient record is never written to the database.
// - References to the containing diagram, to a diagram's parent and to a clone's source are
//   weak; the drill-down diagram is owned.
//
// Generic fields: columns every kind shares, each kind reading its own meaning into them.
// A kind not listed leaves the field unused (0, none). The stored numbers never change.
//
//   field (column)                  kind                 holds
//   altCount ("alt_count")          decision step 301    number of options (2 to 4)
//                                   group 303            placement mode (kivGroup::Mode)
//                                   trigger 400          kind of trigger (TriggerType)
//                                   proxy 401            the master's kivID
//                                   folder 501           sharing mode (SyncMode)
//                                   comment 502          style (CommentStyle)
//                                   diagram 1            checklist number
//   stringA..stringD ("string_a".."string_d")
//                                   decision step 301    the option names, in option order
//                                   folder 501           stringA: GUID of the drill-down it holds
//   numberParm1 ("number_parm1")    group 303            label width
//                                   trigger 400          the watched port of a port trigger
//                                   diagram 1            Gantt name column width, portrait
//   numberParm2 ("number_parm2")    group 303            label height
//                                   diagram 1            Gantt name column width, landscape
//   objectDate ("object_date")      trigger 400          the date a date trigger fires
//                                   time buffer 302      planned end of its consumption
//                                   resources 200-299    milestone date
//   objectPeriodType, objectPeriodLenght ("object_period_type", "object_period_length")
//                                   trigger 400          the delay of a delay trigger (unit, length)
//   isFlagA (ObjectFlagA)           group 303            colour mixing off
//                                   folder 501           its own timing hidden
//                                   diagram 1            footer shown
//   isFlagB, isFlagC                (none)               free
//   layers ("layers")               diagram 1            the active layer; other kinds: layer mask
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <unordered_map>
#include <unordered_set>

#include "core/RunStateRevision.h"
#include "core/SeldomSet.h"
#include "core/Vocabulary.h"
#include "platform/foundation/archives/Coding.h"
#include "platform/foundation/geometry/Geometry.h"
#include "platform/graphics/Paint.h"

namespace rowsupport {
struct OwnerSpan;
}
namespace rowtable {
template <class Record>
class Table;
}  // namespace rowtable
namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
class Statement;
class Image;
class RecordArena;
class UndoManager;
}  // namespace platform

class kivDiagramm;
class kivTiming;
class kivObjectLink;
class kivLink;
class kivCalendar;
class kivLocation;
class kivMaterialResource;
class kivWorkResource;
class kivAssignment;
class kivAllocation;
class kivMaterialUsage;
class TreeWalk;
namespace platform {
class Timer;
}
namespace platform::gfx {
class Context;
class Font;
class Path;
enum class LineCap;
}

// Posted (when idle, coalesced per sender) after an object changed; the sender is the object.
inline constexpr const char* ObjectDidChangedNotification = "zendrak.Plenvio:objectDidChanged";
// Posted (when idle) after an object changed its type; the sender is the new object and the
// user info holds the replaced one (a shared_ptr<kivObject>) under "OldObject".
inline constexpr const char* ObjectDidTransformedNotification = "zendrak.Plenvio:objectDidTransformed";

// The fixed GUIDs of the root diagram and the system folders.
inline constexpr const char* SystemGUIDDesktop = "SGID-Desktop";
inline constexpr const char* SystemGUIDUserGuide = "SGID-UserGuide";
inline constexpr const char* SystemGUIDDownloads = "SGID-Downloads";
inline constexpr const char* SystemGUIDSharedFolders = "SGID-SharedFolders";

using ColorBuffer = std::array<double, 4>;  // red, green, blue, alpha, each 0...1
using TimingList = std::vector<std::shared_ptr<kivTiming>>;
// A set of records as the tree walks collect it: nothing until something is added; each record
// once, in the order first met.
template <class T>
using RecordSet = std::optional<std::vector<std::shared_ptr<T>>>;

// Old to new identifiers of one registry's records, for rewriting a tree's references in one
// pass: rewriting pair by pair would move a reference twice wherever one record's new
// identifier is another's old one. An identifier not listed stays as it is, or becomes 0 (no
// record) when the map drops unlisted ones; 0 always stays 0.
struct RegistryIDMap {
    std::unordered_map<uint64_t, uint64_t> ids;
    bool dropsUnlisted = false;
    uint64_t operator()(uint64_t id) const {
        if (id == 0) return 0;
        auto it = ids.find(id);
        if (it != ids.end()) return it->second;
        return dropsUnlisted ? 0 : id;
    }
};

class kivObject : public platform::Coding, public std::enable_shared_from_this<kivObject> {
public:
    kivObject();
    virtual ~kivObject();
    kivObject(const kivObject&) = delete;
    kivObject& operator=(const kivObject&) = delete;

    // ---- creation (two phases: construct, then the initialiser) ----
    static std::shared_ptr<kivObject> createWithName(const OptString& name, const platform::Rect& rect);
    static std::shared_ptr<kivObject> create();
    virtual void initWithName(const OptString& name, const platform::Rect& rect);
    void init() { initWithName(std::nullopt, platform::Rect{}); }

    // ---- type registry and class-wide settings ----
    static std::string kivTypeDescription(int32_t code, bool detail = false);
    static std::string kivTypeSectionDescription(int32_t code);
    static int32_t kivTypeSection(int32_t code);
    static int32_t kivTypeClass(int32_t code);
    static bool kivTypeCanChange(int32_t code);
    static bool kivTypeCanDrillDown(int32_t code);
    // The record is made in `arena` when one is given (core/kivDiagramm_cache.cpp: a load).
    static std::shared_ptr<kivObject> kivObjectByType(int32_t code, platform::RecordArena* arena = nullptr);
    // The type code a record of `record`'s class may carry for `code`: the code itself when its
    // class is the record's; otherwise the class's code when the class serves only one; none
    // when the class serves several codes and `code` is none of them.
    static std::optional<int32_t> kivTypeForClass(int32_t code, const kivObject& record);
    static float toGird(float x);
    static float toGirdInterval(float x);
    static platform::Rect fitRectToGird(const platform::Rect& r);

    static bool isShadow();
    static void setShadow(bool v);
    static bool isListOrders();
    static void setListOrders(bool v);
    static int32_t timingMode();
    static void setTimingMode(int32_t v);
    static bool isTacticalColoring();
    static void setTacticalColoring(bool v);
    static bool isUseTimingKeepers();
    static void setUseTimingKeepers(bool v);
    static bool isAutoplanner();
    static void setUseAutoplanner(bool v);
    static bool isAutoOrder();
    static void setUseAutoOrder(bool v);
    static bool isAutoThumbnails();
    static void setUseAutoThumbnails(bool v);

    static int32_t defaultTimeUnitsPolicy();
    static void setDefaultTimeUnitsPolicy(int32_t code);
    static int32_t defaultTimeUnits();
    static void setDefaultTimeUnits(int32_t code);

    // ---- the record ----
    OptString kivGUID();
    void setKivGUID(OptString g);
    virtual OptString kivRefGUID() { return storedRefGUID(); }
    void setKivRefGUID(const OptString& g) { reference_.set(&Reference::kivRefGUID, g); }

    int32_t kivType() const { return kivType_; }
    virtual void setKivType(int32_t t) {
        kivType_ = t;
        runstate::changed(this);
    }
    bool typeCanChange(int32_t code) const;
    bool typeCanTransform(int32_t code);
    void setNewType(int32_t code);
    virtual int32_t kivTypeClass() { return kivTypeClass(kivType_); }

    const OptString& name() const { return name_; }
    void setName(const OptString& n);
    // Atomic: a background export may read it while the main thread edits it.
    OptString description() const;
    void setDescription(const OptString& d);

    uint64_t flags() const;
    void setFlags(uint64_t f);

    const OptString& linkRef() const { return rareField(&RareFields::linkRef); }
    void setLinkRefDirect(const OptString& s);
    void setLinkRef(const OptString& s);
    const OptString& linkTitle() const { return rareField(&RareFields::linkTitle); }
    void setLinkTitleDirect(const OptString& s);
    void setLinkTitle(const OptString& s);
    std::optional<std::string> linkURL();
    void activateLink();
    std::optional<std::string> urlToObject();

    int32_t flowMode() const { return flowMode_; }
    void setFlowMode(int32_t m);
    bool isModalFlow() const { return flowMode_ == FlowModeModal; }

    virtual platform::Rect selectRect() { return rect_; }
    virtual platform::Rect frameRect() { return rect_; }
    virtual void colorChanged() { parmChanged(); }
    virtual double maxColorAlpha() { return 0.5; }

    bool isCalendarPost() const { return isCalendarPost_; }
    void setIsCalendarPost(bool v);
    bool isRemindersPost() const { return isRemindersPost_; }
    int32_t extAppPostType() const;
    void setExtAppPostType(int32_t t);

    bool isImagePress(const platform::Point& p) const;
    bool isLinkPress(const platform::Point& p) const;

    int64_t listOrder() const { return listOrder_; }
    void setListOrder(int64_t v);
    // Without recording a change (rows and files being read); the diagram still hears of it.
    void setListOrderDirect(int64_t v);

    // ---- layer membership ----
    static uint64_t layerBit(int64_t layer);
    bool isInLayer(int64_t layer) const;
    void addToLayer(int64_t layer);
    void removeFromLayer(int64_t layer);
    int64_t minLayer() const { return minLayerIn(layers_); }
    static int64_t minLayerIn(uint64_t mask);
    bool isCommonLayers(const kivObject& other) const;
    bool isCommonLayersFor(uint64_t mask) const;

    // ---- database row ----
    virtual void save();
    // Without `withObjectLinks` the caller loads the object links (a diagram does, for all
    // its objects in one query). With `timings` the caller has read the object's timing rows
    // (a diagram does, for all its objects in one query; each object's rows in row order);
    // they are taken from there. With `arena` the record is made in it.
    static std::shared_ptr<kivObject> loadFrom(platform::Statement* st, bool withObjectLinks = true,
                                               TimingList* timings = nullptr,
                                               platform::RecordArena* arena = nullptr);
    // The row's columns: their names, binds and reads (core/RowTable.h).
    static const rowtable::Table<kivObject>& rowTable();
    void loadObjectLinks();
    virtual bool loadObjectLink(const std::shared_ptr<kivObjectLink>& link);
    static std::shared_ptr<kivObject> loadByID(uint64_t id);
    static uint64_t diagramIDbyObjectID(uint64_t id);
    static uint64_t kivIDbyObjectGID(const OptString& guid);
    static uint64_t kivIDbyRefObjectGID(const OptString& guid);
    static std::shared_ptr<kivObject> objectByID(uint64_t id);
    static void deleteObjectByID(uint64_t id);
    virtual void deleteFromBase();
    // A deleted object that comes back (an undone delete or cut) takes back the delete of its
    // row while that is not written yet, so no later run of deletes removes the row of a
    // living object; YES when it did (the row is in the file and the object's).
    bool takeBackRowDelete();
    // The ids of object rows whose deletes are owed to a later write: the file still holds
    // them, so those objects come back at the next start unless a save writes the deletes.
    static std::vector<uint64_t> owedRowDeletes();

    // ---- archive coding (core/kivObject_coding.cpp) ----
    std::string codingClassName() const override { return "kivObject"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;
    // Makes core's record classes known to the unarchiver (done once, on first construction);
    // the typed classes above core register with their rows of the type table
    // (core/ObjectTypes.h).
    static void registerCodingClasses();
    virtual void encodeDrillDownWithCoder(platform::KeyedArchiver& coder);
    virtual void decodeDrillDownWithCoder(platform::KeyedUnarchiver& coder);
    bool isTransientObject() const { return isTransientObject_; }
    virtual void setIsTransientObject(bool v);
    virtual std::string safeName();
    virtual void clearWeakLinks();

    // ---- change tracking (core/kivObject_changes.cpp) ----
    // setIsNeedSave(true) is how a change of the object is marked: the object joins its
    // diagram's save set (what the next save writes), the edit is counted (runstate), and the
    // first mark after a save stamps the object and marks its diagram (objectChanged), which
    // lets the diagram's cloud document be written again. A record marked already only joins
    // the save set again (a drag marks every member at every move). No mark registers undo:
    // the screen that makes the edit does (editText does both for the texts).
    // setIsNeedSave(false) is the save's: the row is written. Only these functions write the
    // flag (.ci/change-marks checks it); the other names do something different (the table at
    // the top of core/SaveSet.h compares the marks of every kind of record):
    //   objectChanged   marks as above and always renews the stamp and the diagram's mark
    //                   (a diagram's also lets a blocked sync run again);
    //   timingChanged   objectChanged plus the timing stamp (a folder's own row is unchanged);
    //   parmChanged     objectChanged plus the parameter stamp;
    //   markUnsaved     (protected) owed to the file without being an edit: no stamp, the
    //                   diagram not told (a diagram's own fields, which every save writes).
    bool isNeedSave() const { return isNeedSave_; }
    void setIsNeedSave(bool v);
    // Tells the containing diagram that the object, or a timing or object link it holds, may
    // need writing (core/SaveSet.h); without a diagram, every diagram's next save asks all.
    void noteUnsaved();
    // Whether a save would still write something of the object: its row, a timing, an object
    // link it saves (a folder adds its versions).
    virtual bool hasUnsavedRows() const;
    // How many records hanging on the row a save still owes (runs, assignments, allocations,
    // material usages; a folder adds its versions): what quitting now would lose besides the
    // row itself.
    virtual int64_t unsavedRowCount() const;
    virtual void objectChanged();
    void timingChanged();
    void parmChanged();
    void makeChangedNotification();
    void makeSafeChangedNotification();
    static void makeObjectChangedNotification(const std::shared_ptr<kivObject>& obj);

    // ---- the user's edits of the name and the description (core/kivObject_textEdit.cpp) ----
    // Every screen that edits either text goes through editText, so an edit is written, marked
    // and undone alike wherever it is made.
    enum class EditedText { Name, Description };
    // Where an edit's undo step goes: the manager (none: no step), the screen's identity for
    // removeAllActions, what the step started from, and what the screen does just before the
    // step writes (close its editor) and just after (redraw, report).
    struct TextUndo {
        platform::UndoManager* manager = nullptr;
        const void* target = nullptr;
        OptString before;
        std::function<void()> prepare, refresh;
    };
    OptString editedText(EditedText which) const;
    // Writes the text and marks the record for saving. With an undo manager and a text other
    // than `undo.before`, registers one undo step, named for the text ("name", "description"),
    // that puts `undo.before` back and whose redo puts this text back.
    void editText(EditedText which, const OptString& text, const TextUndo& undo);
    void editText(EditedText which, const OptString& text) { editText(which, text, TextUndo{}); }

    // ---- drill-down and containing diagram ----
    virtual std::shared_ptr<kivDiagramm> diagramm();
    // The diagram as set, never loaded nor warned about.
    const std::weak_ptr<kivDiagramm>& diagrammRef() const { return diagramm_; }
    // Whether the record had a diagram that no longer exists (not one merely never set).
    bool hasLostItsDiagram() const {
        const std::weak_ptr<kivDiagramm> none;
        return diagramm_.expired() && (diagramm_.owner_before(none) || none.owner_before(diagramm_));
    }
    virtual void setDiagramm(const std::shared_ptr<kivDiagramm>& d) { diagramm_ = d; }
    std::shared_ptr<kivObject> parent();
    void setParent(const std::shared_ptr<kivObject>& p) { parent_ = p; }
    std::shared_ptr<kivDiagramm> drillDown();
    void setDrillDown(const std::shared_ptr<kivDiagramm>& d);
    virtual uint64_t drillDownID();
    void setDrillDownID(uint64_t v) { drillDownID_ = v; }
    bool haveDrillDown();
    virtual void deleteDrillDown();
    static platform::Rect defaultDiagrammRect();
    void addDrillDownUsing(uint64_t diagramID);
    void addDrillDown(const std::shared_ptr<kivDiagramm>& d, bool checkTiming);
    void addDrillDown(const std::shared_ptr<kivDiagramm>& d) { addDrillDown(d, true); }
    virtual bool isDrillDownPress(const platform::Point& p);
    virtual std::string folderName();
    virtual std::shared_ptr<kivDiagramm> folderDiagramm();
    // A folder's own timing on or off (kivFolder: its drill-down runs or rolls back with it);
    // the other kinds have none.
    virtual void setIsUseTiming(bool) {}
    // The GUID by which a folder finds its drill-down (kivFolder); the other kinds find theirs
    // by id alone.
    virtual void setKivDrillDownGUID(const OptString&) {}
    // The diagram directly inside a folder (or the top one) holding `d`.
    static std::shared_ptr<kivDiagramm> folderDiagrammFrom(std::shared_ptr<kivDiagramm> d);
    // The folder diagrams beneath, each folder's before those inside it; walked on a TreeWalk.
    void addFolderDiagrammTo(std::vector<std::shared_ptr<kivDiagramm>>& list);
    virtual void addFolderDiagrammToStep(std::vector<std::shared_ptr<kivDiagramm>>& list, TreeWalk& walk);
    virtual bool inMainFolderVersion();

    // ---- outline and ordering services of later features ----
    virtual std::string WBSWithRoot(const std::shared_ptr<kivDiagramm>& root);

    // ---- colour schemes and colour identifiers (objects/kivObject_colors.cpp) ----
    // Identifiers are ColorIdentifier values; a buffer is red, green, blue, alpha.
    static std::string colorSchemeName(int32_t scheme);
    static std::string colorID(int32_t colorId);
    // The scheme's table value; a scheme outside 0...4 writes nothing.
    static void setColor(int32_t colorId, ColorBuffer& color, int32_t scheme);
    // The current colour: the style in use, else the current scheme's table.
    static void setColor(int32_t colorId, ColorBuffer& color);
    static platform::gfx::Paint getColor(int32_t colorId, int32_t scheme);
    static std::optional<platform::gfx::Paint> getSpecialColor(int32_t colorId, int32_t scheme);
    static platform::gfx::Paint getColor(int32_t colorId);
    static bool isOpaqueColor(int32_t colorId);
    static void setStrokeColor(int32_t colorId, platform::gfx::Context& ctx);
    static void setFillColor(int32_t colorId, platform::gfx::Context& ctx);
    static double groupAlphaFor(int32_t scheme);
    static double schemeGroupAlpha();
    static bool isTonedShadowFor(int32_t scheme);
    static platform::Size shadowOffset(int32_t scheme);
    static double shadowForObjectBlur(int32_t scheme);
    static double shadowForLinkBlur(int32_t scheme);
    static void setShadowToObject(platform::gfx::Context& ctx, int32_t colorId);
    static void setShadowToLink(platform::gfx::Context& ctx, int32_t colorId);
    static void setDiagramStyle(int32_t scheme);
    static void selectDiagramStyle(int32_t scheme);
    static int32_t diagramStyle();
    std::optional<platform::gfx::Color> color() const;
    void setToObjectColor(ColorBuffer& color) const;
    // The own colour, then those of the groups holding the object; nothing when none.
    std::optional<std::vector<platform::gfx::Color>> colorsArray();

    // ---- run feature: timings of the object (execution/kivObject_timings.cpp) ----
    // The current real and plan timings, and the sorted list of all timings once the object
    // has more than those. Mode 100 in an argument means both modes.
    std::shared_ptr<kivTiming> timingFor(const OptString& context, int32_t mode);
    std::shared_ptr<kivTiming> timingFor(uint64_t timingID);
    std::shared_ptr<kivTiming> stdRealTiming();
    std::shared_ptr<kivTiming> stdPlanTiming();
    OptString timingContext(int32_t mode);
    OptString timingContext();
    TimingList timingsForMode(int32_t mode);
    TimingList realTimings();
    TimingList planTimings();
    TimingList timingsForParentContext(const OptString& parentContext, int32_t mode);
    std::vector<std::string> contextsFor(int32_t mode);
    std::vector<std::string> contextsForParentContext(const OptString& parentContext, int32_t mode);
    // A diagram answers the contexts of its parent object instead.
    virtual std::vector<std::string> parentContextsFor(int32_t mode);
    void addTiming(const std::shared_ptr<kivTiming>& t);
    void setTiming(const std::shared_ptr<kivTiming>& t, int32_t mode);
    void sortTimings();
    void selectTimingFor(int32_t mode);
    void checkIsHaveCycles();
    void checkCalendarEventID();
    // A deleted timing's calendar item leaves the store unless another timing names it.
    void forgetCalendarItem(const OptString& identifier);
    virtual void deleteTiming(const std::shared_ptr<kivTiming>& t);
    void deleteTimingFor(const OptString& context, int32_t mode);
    void deleteAllTimings();
    // Reads the object's timing rows and takes them.
    void loadTimings();
    // Takes timing rows read for the object, in row order: sorts them and picks the current
    // timings, the ids stored in the object's row first.
    void loadTimings(TimingList rows);
    struct OwnedTiming {
        uint64_t owner;
        std::shared_ptr<kivTiming> timing;
    };
    // Appends the timing rows of every object of the diagram, by owner id, each owner's rows
    // in row order. With a usable span of the diagram's object ids, the rows of every owner
    // in the span, other diagrams' objects among them.
    static void loadDiagramTimings(uint64_t diagramID, const rowsupport::OwnerSpan& owners,
                                   std::vector<OwnedTiming>& out);
    void saveTimings();
    void clearTimingsID();
    void encodeTimingsWithCoder(platform::KeyedArchiver& coder);
    void decodeTimingsWithCoder(platform::KeyedUnarchiver& coder);
    void copyTimingsFrom(const std::shared_ptr<kivObject>& source);

    // ---- run feature: run, progress and dates (execution/kivObject_run.cpp) ----
    // Re-checks the object in both modes (its start became fixed or free).
    void checkSelfFull();
    int32_t timingState(int32_t mode, const OptString& context);
    int32_t timingStateForPort(int64_t port, int32_t mode, const OptString& context);
    bool isRunning(int32_t mode);
    virtual void runWithPort(int64_t port, const OptDate& date, int32_t mode, const OptString& context);
    void runOn(const OptDate& date, int32_t mode, const OptString& context);
    void runsWithPort(int64_t port, const OptDate& date, int32_t mode);
    void setProgress(float progress, int32_t mode, const OptString& context);
    virtual void setProgress(float progress, const OptDate& date, int32_t mode, const OptString& context);
    virtual void processCompletedInMode(int32_t mode, const OptString& context);
    virtual void processRollbackInMode(int32_t mode, const OptString& context);
    void checkForTaskQueue();
    bool isAutoPlanCompleteFor(const std::shared_ptr<kivTiming>& t);
    double bestTimingIntervalExp(bool preferExpected);
    void setStartDate(const OptDate& date, int32_t mode, const OptString& context);
    virtual void setStartDate(const OptDate& date, bool check, int32_t mode, const OptString& context);
    void setEndDate(const OptDate& date, int32_t mode, const OptString& context);

    // ---- run feature: stop, fail, remove and plan sync (execution/kivObject_stop.cpp) ----
    void stopTiming(const std::shared_ptr<kivTiming>& t);
    void resumeTiming(const std::shared_ptr<kivTiming>& t);
    void markAsFailed(int32_t mode, const OptString& context);
    void markAsRestored(int32_t mode, const OptString& context);
    void failedOn(const OptDate& date, int32_t mode, const OptString& context);
    void restoredOnMode(int32_t mode, const OptString& context);
    void removeTiming(const std::shared_ptr<kivTiming>& t);
    void removeTiming(int32_t mode, const OptString& context);
    void removeAllTimings(int32_t mode);
    void syncTimings(const OptString& context);

    // ---- focus object and task queues (execution/kivObject_focus.cpp) ----
    static void setFocusObject(const std::shared_ptr<kivObject>& obj);
    static void clearFocusObject(const std::shared_ptr<kivObject>& obj);
    static void checkCompletedFocusObject(const std::shared_ptr<kivObject>& obj);
    // The object the user works on, loaded by its remembered identifier on first use.
    static std::shared_ptr<kivObject> focusObject();
    // Remembers the identifier and drops the loaded focus object.
    static void setFocusObjectID(uint64_t id);
    void addToTaskQueue();
    void removeFromTaskQueue();

    // ---- material usages kept from the timings (core/kivObject_usages.cpp) ----
    // Recomputes one usage's real (0) or planned (1) amount from the timings.
    void validateMtUsage(const std::shared_ptr<kivMaterialUsage>& usage, int32_t mode);
    void validateUsagesInMode(int32_t mode);
    void usagesRollbackInMode(int32_t mode);
    // In a diagram that keeps its plan in step, equal run counts copy the real amount.
    void validateSyncOfMtUsage(const std::shared_ptr<kivMaterialUsage>& usage);

    // ---- actual calendar (used by the calendar registry and the estimates) ----
    void setCalendar(const std::shared_ptr<kivCalendar>& calendar);
    double nativeTimeFor(double work);
    double workTimeFor(double time);
    double timeIntervalFrom(const OptDate& from, const OptDate& to);
    double dateByAddingTo(double date, double interval);
    double bestTimingInterval();
    void setLateStartTime(double v);

    // ---- estimates and time units (scheduling/estimates) ----
    double expectedTimeDirect() const { return expectedTime_; }
    double optimisticTimeDirect() const { return optimisticTime_; }
    double pessimisticTimeDirect() const { return pessimisticTime_; }
    double mostLikelyTimeDirect() const { return mostLikelyTime_; }
    double lateStartTimeDirect() const { return lateStartTime_; }
    void setExpectedTime(double v);
    void setOptimisticTime(double v);
    void setPessimisticTime(double v);
    void setMostLikelyTime(double v);
    double expectedTimeInUnits();
    double optimisticTimeInUnits();
    double pessimisticTimeInUnits();
    double mostLikelyTimeInUnits();
    double lateStartTimeInUnits();
    double bufferTimeInUnits();
    void setExpectedTimeInUnits(double v);
    void setOptimisticTimeInUnits(double v);
    void setPessimisticTimeInUnits(double v);
    void setMostLikelyTimeInUnits(double v);
    void setLateStartTimeInUnits(double v);
    double optimisticTimeR();
    double mostLikelyTimeR();
    double pessimisticTimeR();
    double expectedTimeR();
    // The length the object adds to a chain while the critical chain is searched.
    virtual double expectedTimeRP() { return expectedTimeR(); }
    void calculateExpectedTime();
    double bufferTime();
    double bufferTimeR();
    double optimisticTimeRT();
    double mostLikelyTimeRT();
    double pessimisticTimeRT();
    double expectedTimeRT();
    virtual double expectedTimeRPT();
    double bufferTimeRT();
    double expectedTimeDirectT();
    double optimisticTimeDirectT();
    double pessimisticTimeDirectT();
    double mostLikelyTimeDirectT();
    void setExpectedTimeDirectT(double v);
    void setOptimisticTimeDirectT(double v);
    void setPessimisticTimeDirectT(double v);
    void setMostLikelyTimeDirectT(double v);
    bool isHaveExpectedTime() const;
    void reverseExpectedTime();
    static double periodRatio(int32_t unit);
    double periodRatio();
    static std::string periodTypeString(int32_t unit, bool shortName);
    static std::optional<std::string> dateString(const OptDate& date, bool shortForm);
    static std::string stringForPeriod(float value, int32_t units, const kivCalendar* calendar);
    static std::string stringForPeriod(float value, int32_t units) { return stringForPeriod(value, units, nullptr); }
    static int32_t bestFitUnitsForInterval(double seconds);
    std::string objectPeriodString();
    std::string objectTimeString();
    std::string objectTimeStringExt();
    std::string objectLateStartTimeString();
    void setSomeMilestoneDate();
    void removeMilestoneDate();

    // ---- scheduling feature (stores) ----
    virtual void setTimeUnitType(int32_t v);
    void setExpectedTimeDirect(double v);
    void setOptimisticTimeDirect(double v);
    void setPessimisticTimeDirect(double v);
    void setMostLikelyTimeDirect(double v);
    void setLateStartTimeDirect(double v);
    void setCompleteBonusDirect(int64_t v);

    // ---- drawing contract (objects/kivObject_drawing.cpp) ----
    // Entry points: the object at its own rect into a context (or the current one).
    void draw();
    void draw(platform::gfx::Context& ctx);
    // What each type replaces.
    virtual void draw(platform::gfx::Context& ctx, const platform::Rect& r);
    virtual void drawPreview(platform::gfx::Context& ctx, const platform::Point& at, double scale,
                             const platform::Point& shift);
    virtual platform::Rect contentRectFor(const platform::Rect& r);
    platform::Rect contentRect() { return contentRectFor(rect_); }
    virtual platform::Rect timingForcedRectFor(const platform::Rect& r);
    platform::Rect timingForcedRect() { return timingForcedRectFor(rect_); }
    virtual void drawTiming(platform::gfx::Context& ctx, const platform::Rect& r);
    virtual void drawIcon(platform::gfx::Context& ctx, const platform::Rect& r);
    virtual bool isShowTiming() { return true; }
    virtual void drawContent(platform::gfx::Context& ctx, const platform::Rect& r);
    virtual platform::Rect listOrderRect(const platform::Rect& r);
    platform::Rect listOrderRect() { return listOrderRect(rect_); }
    // Helpers the types call.
    void drawCompleteBonus(platform::gfx::Context& ctx, const platform::Rect& r);
    void drawCycles(platform::gfx::Context& ctx, const platform::Rect& r);
    void drawResourceTiming(platform::gfx::Context& ctx, const platform::Rect& r);
    void drawDrillDownInPreview(platform::gfx::Context& ctx, const platform::Rect& r, double scale);
    // The state stroke and fill colour identifiers of a timing state.
    static int32_t stateStrokeColorID(int32_t state);
    static int32_t stateFillColorID(int32_t state);
    // The outline steps every type shares: halo, shadowed fill, own colour, border. The path
    // is replayed for each step; `haloCap` is the line cap of the halo. The border (and the
    // shadow) take the state's stroke colour unless `strokeID` names another.
    void drawOutline(platform::gfx::Context& ctx, const platform::gfx::Path& outline, int32_t state,
                     platform::gfx::LineCap haloCap, std::optional<int32_t> strokeID = std::nullopt);
    // The preview steps: halo, fill without shadow, own colour, 1-point border.
    void drawPreviewOutline(platform::gfx::Context& ctx, const platform::gfx::Path& outline, int32_t state,
                            platform::gfx::LineCap haloCap);

    // Fonts: the standard, style and object levels.
    static int64_t standartNameFontSize();
    static int64_t standartDescriptionFontSize();
    static int64_t standartBoldDescriptionFontSize();
    static platform::gfx::Font standartNameFont();
    static platform::gfx::Font standartDescriptionFont();
    static platform::gfx::Font standartBoldDescriptionFont();
    static int64_t defaultNameFontSize();
    static int64_t defaultDescriptionFontSize();
    static int64_t defaultBoldDescriptionFontSize();
    static platform::gfx::Font defaultNameFont();
    static platform::gfx::Font defaultDescriptionFont();
    static platform::gfx::Font defaultBoldDescriptionFont();
    platform::gfx::Font nameFont() const;
    platform::gfx::Font descriptionFont() const;
    platform::gfx::Font boldDescriptionFont() const;

    // ---- content layout (objects/kivObject_content.cpp) ----
    // The editing rectangles of the name and the description.
    virtual platform::Rect nameRect();
    virtual platform::Rect descriptionRect();
    const platform::Rect& previewRect() const { return rareField(&RareFields::previewRect); }
    const platform::Rect& storedNameRect() const { return rareField(&RareFields::nameRect); }
    const platform::Rect& storedDescriptionRect() const { return rareField(&RareFields::descriptionRect); }
    // The assignment rows of the layout at the cursor (y, h); YES when a row was drawn.
    bool drawAssignments(platform::gfx::Context& ctx, double x, double& y, double w, double& h, double lh,
                         int& dropped);

    // ---- ports, inputs and outputs ----
    platform::Point portFor(const platform::Point& p) const;
    virtual platform::Point outPortFor(const platform::Point& p);
    virtual platform::Point inPortFor(const platform::Point& p);
    int64_t portFlags(const platform::Point& p) const { return portFlags(p, rect_); }
    static int64_t portFlags(const platform::Point& p, const platform::Rect& r);
    virtual bool scaleInPorts();
    virtual bool scaleOutPorts();
    virtual void checkLink(const std::shared_ptr<kivLink>& link);
    // Links of the loaded diagram, in its order; inputs and outputs leave out skip-class ends
    // and are empty for a skip-class object. All are empty without a loaded diagram.
    std::vector<std::shared_ptr<kivLink>> inputs();
    std::vector<std::shared_ptr<kivLink>> outputs();
    int64_t numInputs();
    int64_t numOutputs();
    std::vector<std::shared_ptr<kivLink>> inputsFull();
    std::vector<std::shared_ptr<kivLink>> outputsFull();
    int64_t numInputsFull();
    int64_t numOutputsFull();
    virtual bool isHaveTOCMark();
    virtual void clearTOCMarks();

    // ---- timing state, progress and dates ----
    static int32_t timingState(const std::shared_ptr<kivTiming>& t);
    static int32_t timingState(const std::shared_ptr<kivTiming>& t, int64_t port);
    std::shared_ptr<kivTiming> timing(int32_t mode) const;
    std::shared_ptr<kivTiming> timing() const;
    int32_t timingState(int32_t mode);
    virtual int32_t timingState();
    virtual int32_t timingStateForPort(int64_t port);
    virtual void setProgress(float progress);
    void setProgress(float progress, int32_t mode);
    void setProgress(float progress, const OptDate& date, int32_t mode);
    virtual bool setProgressByPoint(const platform::Point& p);
    virtual bool setProgressByPoint(const platform::Point& p, const platform::Rect& r);
    void runOn(const OptDate& date, int32_t mode);
    virtual bool isTimingPress(const platform::Point& p);
    virtual bool isTimingPress(const platform::Point& p, const platform::Rect& r);
    virtual platform::Rect timingRect();
    virtual platform::Rect timingRectFor(const platform::Rect& r);
    bool isHaveCycles(int32_t mode) const;
    bool isHaveCycles() const;
    platform::Rect cyclesRectFor(const platform::Rect& r) const;
    virtual void setStartDate(const OptDate& date);
    void setStartDate(const OptDate& date, int32_t mode);
    virtual void setEndDate(const OptDate& date);
    void setEndDate(const OptDate& date, int32_t mode);
    virtual bool canChangeStartDate();
    OptDate validStartDate(const OptDate& date);
    OptDate validEndDate(const OptDate& date);
    void syncTimings();
    virtual bool isSkipClass();
    void setCompleteBonus(int64_t v);
    // Tell the diagram's kept completion index that this member's weight, fixed mark or skip
    // class may have changed, or that it took a timing.
    void completionInputChanged();
    void timingsTaken();
    bool isAutoPlanComplete();
    bool isAutoPlanComplete(const OptString& context);
    bool isAutoPlanAdjust(const std::shared_ptr<kivTiming>& t);
    void autoPlanAdjust();
    bool isHaveRealCycles() const { return isHaveRealCycles_; }
    void setIsHaveRealCycles(bool v) { isHaveRealCycles_ = v; }
    bool isHavePlanCycles() const { return isHavePlanCycles_; }
    void setIsHavePlanCycles(bool v) { isHavePlanCycles_ = v; }

    // ---- ordering, WBS, OPML text and dependency lists ----
    int compare(const std::shared_ptr<kivObject>& other);
    // Sorts by compare() with a stable merge sort, which stays sound although the
    // comparator is not a strict weak order (the 100-point band is not transitive).
    static void sortByNaturalOrder(std::vector<std::shared_ptr<kivObject>>& objects);
    virtual bool isChildOf(const std::shared_ptr<kivObject>& holder);
    bool dependsOn(const std::shared_ptr<kivObject>& other, std::vector<std::shared_ptr<kivObject>>& visited);
    // The walk itself; `seen` holds the objects of `visited`, so each test costs no scan.
    virtual bool dependsOn(const std::shared_ptr<kivObject>& other, std::vector<std::shared_ptr<kivObject>>& visited,
                           std::unordered_set<const kivObject*>& seen);
    RecordSet<kivObject> localInfluenceList(RecordSet<kivObject> set);
    static std::string safeXMLString(const std::string& s);
    // The outline of the object and its drill-downs, walked on a TreeWalk.
    std::string OPMLString();
    virtual void OPMLStep(std::string& out, TreeWalk& walk);

    // ---- identity reset and hierarchy walks ----
    // Walk the object and drill-down tree: an object forwards to its drill-down, a diagram to
    // its objects. The collectors take a set or nothing and make one only when they add.
    // Each walk runs its steps (below) on a TreeWalk, so the depth of the tree costs no stack.
    void hierarchySave();
    void hierarchySetFlag(uint64_t flags);
    std::shared_ptr<kivObject> hierarchyFindObject(uint64_t id);
    std::shared_ptr<kivObject> hierarchyFindCopy(const std::shared_ptr<kivObject>& source);
    void hierarchyLinkObject(const std::shared_ptr<kivObject>& root);
    void hierarchyReassign();
    // Kinds: 3 calendar, 4 work resource of assignments, 5 material resource of usages,
    // 6 location of allocations; another kind changes nothing and stops the walk. Every
    // reference is rewritten once, through the whole map.
    void hierarchyReplaceIDs(int32_t kind, const RegistryIDMap& map);
    void hierarchyReplaceID(int32_t kind, uint64_t oldID, uint64_t newID) {
        RegistryIDMap map;
        map.ids.emplace(oldID, newID);
        hierarchyReplaceIDs(kind, map);
    }
    RecordSet<kivCalendar> usedCalendars(RecordSet<kivCalendar> set);
    RecordSet<kivWorkResource> usedWorkResources(RecordSet<kivWorkResource> set);
    RecordSet<kivMaterialResource> usedMaterialResources(RecordSet<kivMaterialResource> set);
    RecordSet<kivLocation> usedLocations(RecordSet<kivLocation> set);
    void clearIDFull(bool full);
    // The steps of the walks above: a record's own part, with what lies beneath it scheduled
    // on the walk. Subclasses override these; callers use the walks.
    virtual void hierarchySaveStep(TreeWalk& walk);
    virtual void hierarchySetFlagStep(uint64_t flags, TreeWalk& walk);
    // Sets `found` and stops the walk at the first match.
    virtual void hierarchyFindObjectStep(uint64_t id, std::shared_ptr<kivObject>& found, TreeWalk& walk);
    virtual void hierarchyFindCopyStep(const std::shared_ptr<kivObject>& source, std::shared_ptr<kivObject>& found,
                                       TreeWalk& walk);
    virtual void hierarchyLinkObjectStep(const std::shared_ptr<kivObject>& root, TreeWalk& walk);
    virtual void hierarchyReassignStep(TreeWalk& walk);
    virtual void hierarchyReplaceIDsStep(int32_t kind, const RegistryIDMap& map, TreeWalk& walk);
    virtual void usedCalendarsStep(RecordSet<kivCalendar>& set, TreeWalk& walk);
    virtual void usedWorkResourcesStep(RecordSet<kivWorkResource>& set, TreeWalk& walk);
    virtual void usedMaterialResourcesStep(RecordSet<kivMaterialResource>& set, TreeWalk& walk);
    virtual void usedLocationsStep(RecordSet<kivLocation>& set, TreeWalk& walk);
    virtual void clearIDFullStep(bool full, TreeWalk& walk);
    void clearID() { clearIDFull(true); }

    // ---- clone and transform ----
    // A new object of the type with this one's content; with cloneDown its drill-down is copied.
    std::shared_ptr<kivObject> clone(int32_t type, bool cloneDown);
    // The halves of clone around the copy of the drill-down.
    std::shared_ptr<kivObject> cloneBegin(int32_t type);
    void cloneEnd(const std::shared_ptr<kivObject>& c);
    void cloneDrillDownTo(const std::shared_ptr<kivObject>& target);
    // copy() is copyBegin(), the drill-down's copy given to the clone, then copyEnd(); a copy
    // of a diagram calls the halves itself so that deep drill-downs do not recurse.
    virtual std::shared_ptr<kivObject> copy();
    std::shared_ptr<kivObject> copyBegin() { return cloneBegin(kivType_); }
    void copyEnd(const std::shared_ptr<kivObject>& made) {
        cloneEnd(made);
        copyFinished(made);
    }
    // What a subclass adds to its copy once the copy, its drill-down included, is complete.
    // Override this rather than copy(): a diagram's copy finishes its members through it.
    virtual void copyFinished(const std::shared_ptr<kivObject>&) {}
    // Hands identity, runs and drill-down to a new object of the type in this one's place.
    std::shared_ptr<kivObject> transformTo(int32_t type);
    virtual void completeTransform() {}

    // ---- text patterns and canvas extension ----
    OptString stringFromPattern(const OptString& pattern);
    virtual void extendCanvasWidthAt(double x, double amount);
    virtual void extendCanvasHeightAt(double y, double amount);
    const std::shared_ptr<kivCalendar>& actualCalendar();

    // ---- calendars of an object ----
    // The own calendar is looked up by `calendarID` on first use; the effective calendar is
    // built from it and the assignments' resource calendars. No calendar is natural time.
    std::shared_ptr<kivCalendar> calendar();
    std::shared_ptr<kivCalendar> newActualCalendar();
    void checkActualCalendar();
    // Rebuilds the effective calendar and converts the stored durations to it.
    void resetActualCalendar();
    bool isActualCalendarValid() const { return isActualCalendarValid_; }
    OptDate validateAsStart(const OptDate& date);
    OptDate validateAsEnd(const OptDate& date);
    virtual bool isHidden();

    // ---- groups, assignments and allocations ----
    // Own assignments first, then those copied from the parent object, then those copied
    // from groups; absent while empty. An allocation belongs to the object its `object`
    // names; only an own one is deleted or counted as a change of this object.
    using AssignmentList = std::vector<std::shared_ptr<kivAssignment>>;
    const std::optional<AssignmentList>& assignments() const { return assignments_; }
    virtual void addAssignment(const std::shared_ptr<kivAssignment>& assignment);
    void removeAssignment(const std::shared_ptr<kivAssignment>& assignment);
    bool isAssignmentsChanghed() const { return isAssignmentsChanghed_; }
    // YES schedules one validation 0.7 s after the last change (at once while loading).
    virtual void setIsAssignmentsChanghed(bool v);
    bool isAllocationsChanghed() const { return isAllocationsChanghed_; }
    void setIsAllocationsChanghed(bool v) { isAllocationsChanghed_ = v; }
    virtual void validateObject();
    void objectValidatorTimerFire(platform::Timer& timer);
    const std::shared_ptr<platform::Timer>& objectValidatorTimer() const { return objectValidatorTimer_; }
    void reassignChilds();
    void reassignParent(const std::shared_ptr<kivObject>& parent);
    void addedToGroup(const std::shared_ptr<kivObject>& group);
    void removedFromGroup(const std::shared_ptr<kivObject>& group);
    void reassignGroup(const std::shared_ptr<kivObject>& group);
    bool isCanHaveAllocation() const;
    std::shared_ptr<kivAllocation> allocation();
    virtual void setAllocation(const std::shared_ptr<kivAllocation>& allocation);
    const std::shared_ptr<kivAllocation>& destinationAllocation() const { return destinationAllocation_; }
    void setDestinationAllocation(const std::shared_ptr<kivAllocation>& destination);
    // What hangs on the row: saved after it, deleted with it, archived with the record.
    void saveAssignments();
    void deleteAssignmentsFromBase();
    void encodeAssignmentsWithCoder(platform::KeyedArchiver& coder);
    void decodeAssignmentsWithCoder(platform::KeyedUnarchiver& coder);
    // Attaches a loaded assignment or allocation; NO for other records.
    bool loadAssignmentLink(const std::shared_ptr<kivObjectLink>& link);
    // Gives a clone copies of the own assignments and of the allocations, owned by the clone.
    void copyAssignmentsTo(const std::shared_ptr<kivObject>& clone);

    // ---- material usages (core/kivObject_materialUsages.cpp) ----
    // Own usages first, then the roll-ups of the drill-down (subtype 2), each kind in
    // insertion order; absent while empty.
    using MaterialUsageList = std::vector<std::shared_ptr<kivMaterialUsage>>;
    bool useMaterials() const { return materialUsages_.has_value(); }
    const std::optional<MaterialUsageList>& materialUsagesDirect() const { return materialUsages_; }
    // The list after the drill-down, when its materials changed, rolled its usages up.
    const std::optional<MaterialUsageList>& materialUsagesMt();
    const std::optional<MaterialUsageList>& materialUsages() { return materialUsagesMt(); }
    void addMaterialUsage(const std::shared_ptr<kivMaterialUsage>& usage);
    void removeMaterialUsage(const std::shared_ptr<kivMaterialUsage>& usage);
    // A diagram answers (and sets) the mark of its roll-up instead.
    virtual bool isMaterialsChanghed() const { return isMaterialsChanghed_; }
    virtual void setIsMaterialsChanghed(bool v) { setIsMaterialsChanghedMt(v); }
    // Folders never take the mark; a set mark also marks the holding diagram.
    void setIsMaterialsChanghedMt(bool v);
    // What hangs on the row: saved after it, deleted with it, archived with the record.
    void saveMaterialUsages();
    void deleteMaterialUsagesFromBase();
    void encodeMaterialUsagesWithCoder(platform::KeyedArchiver& coder);
    void decodeMaterialUsagesWithCoder(platform::KeyedUnarchiver& coder);
    // Attaches a loaded material usage; NO for other records.
    bool loadMaterialUsageLink(const std::shared_ptr<kivObjectLink>& link);
    // Gives a clone copies of the own material usages, owned by the clone.
    void copyMaterialUsagesTo(const std::shared_ptr<kivObject>& clone);
    // Forgets the usages' owner ids (their rows are written again under the new id).
    void clearMaterialUsagesID();
    void replaceMaterialResourceIDs(const RegistryIDMap& map);
    // Adds the material resources of the usages (not those of the drill-down).
    RecordSet<kivMaterialResource> addOwnMaterialResources(RecordSet<kivMaterialResource> set);
    // Drops the roll-ups (with their rows) once there is no drill-down to sum.
    void removeComposedMaterialUsages();

    // ---- plain accessors ----
    uint64_t kivID() const { return kivID_; }
    void setKivID(uint64_t v);
    uint64_t timingID() const { return timingID_; }
    void setTimingID(uint64_t v) { timingID_ = v; }
    uint64_t planTimingID() const { return planTimingID_; }
    void setPlanTimingID(uint64_t v) { planTimingID_ = v; }
    uint64_t diagrammID() const { return diagrammID_; }
    void setDiagrammID(uint64_t v) { diagrammID_ = v; }
    uint64_t calendarID() const { return calendarID_; }
    void setCalendarID(uint64_t v) { calendarID_ = v; }
    bool isTemporaryID() const { return isTemporaryID_; }
    void setIsTemporaryID(bool v) { isTemporaryID_ = v; }
    // The row under which the record is kept for the next load after its diagram left the
    // cache (core/ReleasedRecords.h); 0 when it is not kept.
    uint64_t keptRow() const { return keptRow_; }
    void setKeptRow(uint64_t row) { keptRow_ = row; }

    const platform::Rect& rect() const { return rect_; }
    // Takes the rectangle (through applyRect) and tells the holding diagram that its member
    // moved, so the diagram's index of places follows.
    void setRect(const platform::Rect& r);
    float gR() const { return gR_; }
    void setGR(float v) { gR_ = v; }
    float gH() const { return gH_; }
    void setGH(float v) { gH_ = v; }
    const platform::Rect& linkRect() const { return rareField(&RareFields::linkRect); }
    void setLinkRectValue(const platform::Rect& r) { setRareField(&RareFields::linkRect, r); }
    const platform::Rect& imageRect() const { return rareField(&RareFields::imageRect); }
    void setImageRectValue(const platform::Rect& r) { setRareField(&RareFields::imageRect, r); }
    double imageScale() const { return rareField(&RareFields::imageScale); }
    void setImageScale(double v) { setRareField(&RareFields::imageScale, v); }

    virtual OptString stringA() { return rareField(&RareFields::stringA); }
    void setStringA(const OptString& s) { setRareField(&RareFields::stringA, s); }
    const OptString& stringB() const { return rareField(&RareFields::stringB); }
    void setStringB(const OptString& s) { setRareField(&RareFields::stringB, s); }
    const OptString& stringC() const { return rareField(&RareFields::stringC); }
    void setStringC(const OptString& s) { setRareField(&RareFields::stringC, s); }
    const OptString& stringD() const { return rareField(&RareFields::stringD); }
    void setStringD(const OptString& s) { setRareField(&RareFields::stringD, s); }
    const OptString& calendarEventID() const { return rareField(&RareFields::calendarEventID); }
    void setCalendarEventID(const OptString& s) { setRareField(&RareFields::calendarEventID, s); }
    const OptString& nameFontFace() const { return rareField(&RareFields::nameFontFace); }
    void setNameFontFace(const OptString& s) { setRareField(&RareFields::nameFontFace, s); }
    const OptString& descriptionFontFace() const { return rareField(&RareFields::descriptionFontFace); }
    void setDescriptionFontFace(const OptString& s) { setRareField(&RareFields::descriptionFontFace, s); }
    const OptString& descriptionLabelFontFace() const { return rareField(&RareFields::descriptionLabelFontFace); }
    void setDescriptionLabelFontFace(const OptString& s) { setRareField(&RareFields::descriptionLabelFontFace, s); }

    virtual uint64_t altCount() { return altCount_; }
    virtual void setAltCount(uint64_t v) { altCount_ = v; }
    int32_t objectPeriodType() const { return objectPeriodType_; }
    void setObjectPeriodType(int32_t v) { objectPeriodType_ = v; }
    float objectPeriodLenght() const { return objectPeriodLenght_; }
    void setObjectPeriodLenght(float v) { objectPeriodLenght_ = v; }
    double numberParm1() const { return numberParm1_; }
    void setNumberParm1(double v) { numberParm1_ = v; }
    double numberParm2() const { return numberParm2_; }
    void setNumberParm2(double v) { numberParm2_ = v; }
    double colorRed() const { return colorRed_; }
    void setColorRed(double v) { colorRed_ = v; }
    double colorGreen() const { return colorGreen_; }
    void setColorGreen(double v) { colorGreen_ = v; }
    double colorBlue() const { return colorBlue_; }
    void setColorBlue(double v) { colorBlue_ = v; }
    double colorAlpha() const { return colorAlpha_; }
    void setColorAlpha(double v) { colorAlpha_ = v; }
    int64_t queuePriority() const { return queuePriority_; }
    void setQueuePriority(int64_t v) { queuePriority_ = v; }
    // Stores the priority and marks the object for saving when it changes.
    void resetQueuePriority(int64_t priority);
    // The priority the task queues route by: an object never queued counts as 1001.
    int64_t realQueuePriority() const;
    uint64_t layers() const { return layers_; }
    void setLayers(uint64_t v) {
        layers_ = v;
        runstate::changed(this);
    }
    int64_t nameFontSize() const { return nameFontSize_; }
    void setNameFontSize(int64_t v) { nameFontSize_ = v; }
    int64_t descriptionFontSize() const { return descriptionFontSize_; }
    void setDescriptionFontSize(int64_t v) { descriptionFontSize_ = v; }
    int64_t descriptionLabelFontSize() const { return descriptionLabelFontSize_; }
    void setDescriptionLabelFontSize(int64_t v) { descriptionLabelFontSize_ = v; }
    double expectedStartTime() const { return expectedStartTime_; }
    void setExpectedStartTime(double v) { expectedStartTime_ = v; }
    int64_t completeBonus() const { return completeBonus_; }
    int32_t timeUnitType() const { return timeUnitType_; }
    double expectedTime() const { return expectedTime_; }
    double optimisticTime() const { return optimisticTime_; }
    double pessimisticTime() const { return pessimisticTime_; }
    double mostLikelyTime() const { return mostLikelyTime_; }
    double lateStartTime() const { return lateStartTime_; }

    bool isCompleteBonusFixed() const { return isCompleteBonusFixed_; }
    void setIsCompleteBonusFixed(bool v) {
        if (v == isCompleteBonusFixed_) return;
        isCompleteBonusFixed_ = v;
        completionInputChanged();
    }
    bool isSystemObject() const { return isSystemObject_; }
    void setIsSystemObject(bool v) { isSystemObject_ = v; }
    bool isHiddenOrLocked() const { return isHiddenOrLocked_; }
    void setIsHiddenOrLocked(bool v) { isHiddenOrLocked_ = v; }
    bool isStartDateFixed() const { return isStartDateFixed_; }
    void setIsStartDateFixed(bool v);
    bool isHaveProxy() const { return isHaveProxy_; }
    void setIsHaveProxy(bool v) { isHaveProxy_ = v; }
    bool isTOCNoETWarn() const { return isTOCNoETWarn_; }
    void setIsTOCNoETWarn(bool v) { isTOCNoETWarn_ = v; }
    bool isTOCCriticalPath() const { return isTOCCriticalPath_; }
    void setIsTOCCriticalPath(bool v) { isTOCCriticalPath_ = v; }
    bool isTOCNeedBuffer() const { return isTOCNeedBuffer_; }
    void setIsTOCNeedBuffer(bool v) { isTOCNeedBuffer_ = v; }
    // A stored flag (ObjectFlagExpandedInGantt of the row's flags), so it stays on the record;
    // the Gantt chart and the Gantt-tree report read it.
    bool isExpandedInGantt() const { return isExpandedInGantt_; }
    void setIsExpandedInGantt(bool v) { isExpandedInGantt_ = v; }
    bool isFlagA() const { return isFlagA_; }
    void setIsFlagA(bool v) { isFlagA_ = v; }
    bool isFlagB() const { return isFlagB_; }
    void setIsFlagB(bool v) { isFlagB_ = v; }
    bool isFlagC() const { return isFlagC_; }
    void setIsFlagC(bool v) { isFlagC_ = v; }
    bool isPreview() const { return isPreview_; }
    void setIsPreview(bool v) { isPreview_ = v; }
    bool isNeedLink() const { return isNeedLink_; }
    void setIsNeedLink(bool v) { isNeedLink_ = v; }
    bool isLoadingInProcess() const { return isLoadingInProcess_; }
    void setIsLoadingInProcess(bool v) { isLoadingInProcess_ = v; }

    const OptDate& objectDate() const { return rareField(&RareFields::objectDate); }
    void setObjectDate(const OptDate& d) { setRareField(&RareFields::objectDate, d); }
    const OptDate& objectTimestamp() const { return objectTimestamp_; }
    void setObjectTimestamp(const OptDate& d) { objectTimestamp_ = d; }
    const OptDate& timingTimestamp() const { return rareField(&RareFields::timingTimestamp); }
    void setTimingTimestamp(const OptDate& d) { setRareField(&RareFields::timingTimestamp, d); }
    const OptDate& parmTimestamp() const { return rareField(&RareFields::parmTimestamp); }
    void setParmTimestamp(const OptDate& d) { setRareField(&RareFields::parmTimestamp, d); }
    const OptDate& geometryTimestamp() const { return rareField(&RareFields::geometryTimestamp); }
    void setGeometryTimestamp(const OptDate& d) { setRareField(&RareFields::geometryTimestamp, d); }
    const std::optional<std::vector<uint8_t>>& drillDownData() const { return rareField(&RareFields::drillDownData); }
    void setDrillDownData(const std::optional<std::vector<uint8_t>>& d) { setRareField(&RareFields::drillDownData, d); }
    const std::shared_ptr<platform::Image>& image() const { return image_; }
    void setImage(const std::shared_ptr<platform::Image>& i) { image_ = i; }

    const std::shared_ptr<kivTiming>& realTiming() const { return realTiming_; }
    void setRealTiming(const std::shared_ptr<kivTiming>& t) {
        realTiming_ = t;
        runstate::changed(this);
        timingsTaken();
    }
    const std::shared_ptr<kivTiming>& planTiming() const { return planTiming_; }
    void setPlanTiming(const std::shared_ptr<kivTiming>& t) {
        planTiming_ = t;
        runstate::changed(this);
        timingsTaken();
    }
    const std::optional<TimingList>& kivTimings() const { return kivTimings_; }
    void setKivTimings(const std::optional<TimingList>& l) {
        kivTimings_ = l;
        runstate::changed(this);
        timingsTaken();
    }
    std::shared_ptr<kivObject> sourceObject() const { return sourceObject_.lock(); }
    void setSourceObject(const std::shared_ptr<kivObject>& o) { sourceObject_ = o; }
    int64_t sourceObjectID() const { return sourceObjectID_; }

protected:
    // While decoding: whether `d` can become this object's own diagram. A diagram belongs to
    // one object: the first of the archive that names it takes it, later ones get none.
    bool mayTakeDecoded(const kivDiagramm& d) const;
    // Takes the drill-down the archive gives; NO when it named one another object took.
    bool takeDecodedDrillDown(platform::KeyedUnarchiver& coder);
    // Fields few records ever set, and the places of the parts of a drawn object's content:
    // a diagram's ordinary member, never drawn, carries one pointer for all of them.
    struct RareFields {
        OptString stringA, stringB, stringC, stringD, linkRef, linkTitle, calendarEventID;
        OptString nameFontFace, descriptionFontFace, descriptionLabelFontFace;
        OptDate objectDate, timingTimestamp, parmTimestamp, geometryTimestamp;
        std::optional<std::vector<uint8_t>> drillDownData;
        platform::Rect linkRect{}, imageRect{}, previewRect{}, nameRect{}, descriptionRect{};
        double imageScale = 0;
    };
    // The GUID of the record this one was made from (an import's, a copy's source): every
    // record an import makes carries one, so it is kept apart from the rare fields, whose
    // record is many times its size.
    struct Reference {
        OptString kivRefGUID;
    };
    const OptString& storedRefGUID() const { return reference_.get(&Reference::kivRefGUID); }
    template <class T>
    const T& rareField(T RareFields::*field) const { return rare_.get(field); }
    template <class T>
    void setRareField(T RareFields::*field, const T& v) { rare_.set(field, v); }

    // How a kind of object takes a new rectangle.
    virtual void applyRect(const platform::Rect& r) { rect_ = r; }
    // After kivID_ or kivGUID_ changed: the holding diagram's look-ups (and, for a diagram,
    // the cache's) are out of date.
    void identityChanged();
    void encodeFields(platform::KeyedArchiver& coder);
    // Carries this object's finished runs into an empty new drill-down as a keeper object.
    void addTimingKeeper(const std::shared_ptr<kivDiagramm>& d);
    // What objectChanged does: marks the record, counts the edit, stamps it and marks its
    // diagram.
    void recordChange();
    // Owed to the file without being an edit: the flag, the edit count and the save set, no
    // stamp, the diagram not told.
    void markUnsaved();

    // What the walks over every member of a diagram read (an analysis, a run, a save, the
    // marks): together at the front, so that a walk over a large diagram, which finds few of
    // its records in the cache, touches few lines of each.
    int32_t kivType_ = 0;
    int32_t timeUnitType_ = 0;
    bool isCompleteBonusFixed_ = false, isSystemObject_ = false, isHiddenOrLocked_ = false,
         isCalendarPost_ = false, isRemindersPost_ = false, isStartDateFixed_ = false,
         isHaveProxy_ = false, isTOCNoETWarn_ = false, isTOCCriticalPath_ = false,
         isTOCNeedBuffer_ = false, isExpandedInGantt_ = false, isFlagA_ = false, isFlagB_ = false,
         isFlagC_ = false, isPreview_ = false;
    bool isTemporaryID_ = false, isTransientObject_ = false, isNeedSave_ = false,
         isNeedLink_ = false;
    bool isLoadingInProcess_ = false;
    bool isHaveRealCycles_ = false, isHavePlanCycles_ = false;
    bool isActualCalendarValid_ = false;
    bool isAssignmentsChanghed_ = false, isAllocationsChanghed_ = false;
    double expectedTime_ = 0, optimisticTime_ = 0, pessimisticTime_ = 0, mostLikelyTime_ = 0;
    double lateStartTime_ = 0, expectedStartTime_ = 0;
    std::shared_ptr<kivTiming> realTiming_, planTiming_;
    std::weak_ptr<kivDiagramm> diagramm_;
    std::shared_ptr<kivDiagramm> drillDown_;
    uint64_t kivID_ = 0, timingID_ = 0, planTimingID_ = 0, diagrammID_ = 0, drillDownID_ = 0,
             calendarID_ = 0;
    // calendars of an object
    std::shared_ptr<kivCalendar> calendar_, actualCalendar_;
    // What asking for the calendar checks first.
    std::shared_ptr<platform::Timer> objectValidatorTimer_;
    std::optional<TimingList> kivTimings_;

    SeldomSet<RareFields> rare_;
    SeldomSet<Reference> reference_;
    OptString kivGUID_, name_, description_;
    platform::Rect rect_{};
    int64_t completeBonus_ = 0;
    uint64_t altCount_ = 0;
    int32_t objectPeriodType_ = 0;
    float objectPeriodLenght_ = 0;
    int64_t listOrder_ = 0;
    uint64_t layers_ = 0;
    int32_t flowMode_ = 0;
    float gR_ = 0, gH_ = 0;
    std::weak_ptr<kivObject> parent_;
    double numberParm1_ = 0, numberParm2_ = 0;
    double colorRed_ = 0, colorGreen_ = 0, colorBlue_ = 0, colorAlpha_ = 0;
    int64_t nameFontSize_ = 0, descriptionFontSize_ = 0, descriptionLabelFontSize_ = 0;
    std::shared_ptr<platform::Image> image_;
    int64_t queuePriority_ = 0;
    OptDate objectTimestamp_;
    std::weak_ptr<kivObject> sourceObject_;
    int64_t sourceObjectID_ = 0;
    // groups, assignments and allocations
    std::optional<AssignmentList> assignments_;
    std::shared_ptr<kivAllocation> allocation_, destinationAllocation_;
    // material usages
    std::optional<MaterialUsageList> materialUsages_;
    bool isMaterialsChanghed_ = false;
    uint64_t keptRow_ = 0;  // core/ReleasedRecords.h
};

// Creates a record of class T through the two-phase rule.
template <class T>
std::shared_ptr<T> makeRecord(const OptString& name, const platform::Rect& rect) {
    auto o = std::make_shared<T>();
    o->initWithName(name, rect);
    return o;
}

// A record of the class of type `code` (core/ObjectTypes.h) through the same rule; a class that
// serves several codes takes `code`. Nothing for a code without a class.
std::shared_ptr<kivObject> makeRecordOfType(int32_t code, const OptString& name, const platform::Rect& rect);
