#pragma once
// The diagram: a record of type 1 that holds objects and links and is the drill-down of its
// parent object. The class keeps the process-wide cache of diagrams in memory.
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/KeptList.h"
#include "core/LinkEndLists.h"
#include "core/PointerMap.h"
#include "core/SaveSet.h"
#include "core/kivObject.h"

class kivLink;
class kivDiagramLayer;
class kivObjectSet;
class kivDiagrammStore;
class PlacementGrid;
class ContentExtent;
class LinkGrid;
class CompletionIndex;
class ListOrderIndex;
struct TimingRegionCache;
class VtxPolygon;
using VtxPolygonList = std::vector<std::shared_ptr<VtxPolygon>>;

// Posted (when idle) for a stored diagram that leaves the cache; the sender is the diagram.
inline constexpr const char* DiagramDeletedNotification = "zendrak.Plenvio:diagramDeleted";
// Posted (when idle) when the focus diagram changes; the sender is the new focus or none.
inline constexpr const char* DiagramFocusedNotification = "zendrak.Plenvio:diagramFocused";

class kivDiagramm : public kivObject {
public:
    std::string codingClassName() const override { return "kivDiagramm"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;

    // ---- cache and loading ----
    static void addDiagrammToCache(const std::shared_ptr<kivDiagramm>& d);
    // Saves every cached diagram that is not transient, those cached during the walk too.
    // Asked again from inside the walk (an edit made by a save asks for a save), it does not
    // walk again there: the walk under way makes one more pass once it is through. NO when
    // such a pass was still owed after the last one it makes.
    static bool saveDiagramms();
    static void releaseDiagramms();
    static std::shared_ptr<kivDiagramm> loadByID(uint64_t id);
    static std::shared_ptr<kivDiagramm> loadByObjectID(uint64_t id);
    std::shared_ptr<kivObject> objectByID(uint64_t id);

    // ---- container, cache and focus ----
    using ObjectList = std::vector<std::shared_ptr<kivObject>>;
    using LinkList = std::vector<std::shared_ptr<kivLink>>;
    // Links looked up by address (each mapped to true): a selection's own links.
    using LinkSet = PointerMap<const kivLink*, bool>;
    // The members and links as the diagram keeps them: in order, cheap to erase anywhere.
    using MemberList = KeptList<kivObject>;
    using MemberLinkList = KeptList<kivLink>;
    using LayerList = std::vector<std::shared_ptr<kivDiagramLayer>>;
    static std::shared_ptr<kivDiagramm> diagrammWithName(const OptString& name, const platform::Rect& rect);
    static std::vector<std::shared_ptr<kivDiagramm>>& diagrammCache();
    static std::shared_ptr<kivDiagramm> diagrammFromCacheByID(uint64_t id);
    // A cached diagram's id changed: the cache's look-up by id is built again when next asked.
    static void cachedIdentityChanged();
    static void removeDiagramm(const std::shared_ptr<kivDiagramm>& d);
    static void setFocusDiagramm(const std::shared_ptr<kivDiagramm>& d);
    static std::shared_ptr<kivDiagramm> getFocusDiagramm();
    static bool isGrid();

    // ---- background drawing (objects/kivDiagramm_drawing.cpp) ----
    using kivObject::draw;
    using kivObject::drawPreview;
    // Grid and frame in the diagram's own space (only the rect's size counts).
    void draw(platform::gfx::Context& ctx, const platform::Rect& r) override;
    // The header band; answers the width the name takes, at least 300.
    float drawHeader(platform::gfx::Context& ctx);
    void drawFooter(platform::gfx::Context& ctx);
    // Whether the footer band shows, and its height (20 or 0).
    bool isFooter();
    double footerHeight() { return isFooter() ? 20 : 0; }
    // The diagram's thumbnail drawn into `r`; answers the rectangle it used.
    platform::Rect drawPreview(platform::gfx::Context& ctx, const platform::Rect& r);

    bool isSyncPlan() const { return isStartDateFixed_; }
    void setIsSyncPlan(bool v);
    void setIsSyncPlanStep(bool v, TreeWalk& walk);
    int64_t activeLayer() const { return static_cast<int64_t>(layers_); }
    void setActiveLayer(int64_t v);
    // The first checklist step not done (the inspector's DiagramChecklist gives the steps).
    int64_t checklistNumber() const { return static_cast<int64_t>(altCount_); }
    void setChecklistNumber(int64_t v);
    double ganttPortraitNamesWidth() const { return numberParm1_; }
    void setGanttPortraitNamesWidth(double v);
    double ganttLandscapeNamesWidth() const { return numberParm2_; }
    void setGanttLandscapeNamesWidth(double v);

    bool loadObjectLink(const std::shared_ptr<kivObjectLink>& link) override;
    void addObject(const std::shared_ptr<kivObject>& obj, bool isLoad);
    void addObject(const std::shared_ptr<kivObject>& obj) { addObject(obj, false); }
    // Adds back an object whose deletion is undone: as addObject, but the drill-down archived
    // at the deletion comes back with the ids and GUIDs it had (each while its id is free).
    void restoreObject(const std::shared_ptr<kivObject>& obj);
    // Members whose list number an edit changed, each with the number it had before.
    using ListOrderChanges = std::vector<std::pair<std::shared_ptr<kivObject>, int64_t>>;
    // `renumbered`, when given, gets the members whose number the new one's number shifted.
    void addNewObject(const std::shared_ptr<kivObject>& obj, ListOrderChanges* renumbered = nullptr);
    void addLink(const std::shared_ptr<kivLink>& link);
    // addLink for each of `links` (a load's, all known before they join), at once.
    void addLinks(const LinkList& links);
    void addNewLink(const std::shared_ptr<kivLink>& link);
    void removeObject(const std::shared_ptr<kivObject>& obj);
    void deleteObject(const std::shared_ptr<kivObject>& obj);
    void deleteLink(const std::shared_ptr<kivLink>& link);
    std::shared_ptr<kivDiagramm> diagramm() override;
    std::string folderName();
    std::shared_ptr<kivDiagramm> folderDiagramm();
    bool inMainFolderVersion();
    // Sharing mode: the cloud's for the root, the folder's for a folder's diagram, else 0.
    int32_t syncMode();
    OptString kivRefGUID() override;
    void resetGroups();

    // ---- timing-state regions (objects/kivDiagramm_regions.cpp) ----
    // The ground nearest to done and running objects, tinted while tactical colouring is on.
    std::shared_ptr<VtxPolygon> vorDiagrammArea();
    // The part of the canvas on b's side of the separator between a and b.
    std::shared_ptr<VtxPolygon> vorAreaFor(const platform::Rect& a, const platform::Rect& b);
    int32_t vorTimingState(const std::shared_ptr<kivObject>& obj, int32_t mode);
    // The region of the layer's objects in `state`; nothing when none is in it.
    std::optional<VtxPolygonList> vorAreaForTimingState(int32_t state, int32_t mode, int64_t layer);
    std::optional<VtxPolygonList> vorAreaForTimingState(int32_t state);
    static void vorPathForAreas(const VtxPolygonList& areas, platform::gfx::Context& ctx);
    // A member's run state, rect, layers or type changed: the kept regions revisit it.
    void timingRegionsObjectChanged(const kivObject* obj);
    void vorPathDraw(platform::gfx::Context& ctx, int64_t layer);
    // Only what meets `area` (the part of the canvas being drawn); the whole region without one.
    void vorPathDraw(platform::gfx::Context& ctx, int64_t layer, const std::optional<platform::Rect>& area);
    void vorPathDraw(platform::gfx::Context& ctx) { vorPathDraw(ctx, activeLayer()); }
    bool persentListOrder(int64_t listOrder) const;
    // ---- list order (core/kivDiagramm_listOrder.cpp) ----
    // The objects in list order: numbered ones by ascending number, then the start objects,
    // then along the links breadth first, then the rest in natural order. Kept until the
    // membership changes.
    const ObjectList& sortedObjects();
    // The number for an object placed at `rect`: one past the nearest numbered object whose
    // centre lies above and left of the rectangle's bottom-right corner, else the first free.
    int64_t bestListOrderForRect(const platform::Rect& rect);
    // The first number from 1 up that the list order leaves free (count + 1 when none is).
    int64_t firstFreeListOrder();
    // Gives `obj` the list order `order`, shifting the others when it is taken; `renumbered`,
    // when given, gets the others it shifted, each with the number it had before.
    using kivObject::setListOrder;
    void setListOrder(int64_t order, const std::shared_ptr<kivObject>& obj, ListOrderChanges* renumbered = nullptr);
    // Numbers the objects 1 to n in their sorted order; with `nested`, every drill-down below too.
    void fixSortedInListOrder(bool nested);
    // Whether the list-number questions use the kept index of numbers (YES) or walk the
    // members, as they are specified; a class-wide switch for tests that compare the two.
    static bool isUseListOrderIndex();
    static void setUseListOrderIndex(bool v);
    // The offset that places a pasted set at the point (its top middle), searched outward
    // in 20-point rings on a full canvas, up to a bound.
    platform::Point objectSetPasteOffset(kivObjectSet& set, const platform::Point& location);
    // Adds a pasted set (placed at the point first); `renumbered`, when given, gets the
    // members that were there before and whose number the paste changed, in the order of
    // kivObjects: all that an undo of the numbers has to restore.
    void addObjectSet(kivObjectSet& set, const platform::Point& location, ListOrderChanges* renumbered = nullptr);
    void addObjectSet(kivObjectSet& set, ListOrderChanges* renumbered = nullptr);
    void removeObjectSet(kivObjectSet& set);
    void setIsTransientObject(bool v) override;
    void objectChanged() override;
    void clearWeakLinks() override;

    const MemberList& kivObjects() const { return kivObjects_; }
    void setKivObjects(const ObjectList& v);
    const MemberLinkList& kivLinks() const { return kivLinks_; }
    // What the indexes kept beside the member and link lists (the lists' own keys, the link
    // entries and the links by their ends, the groups, the look-up by id, the index of places,
    // the list numbers, the completion index) disagree with them on, empty when nothing does;
    // an answer starts with the number of the rule broken (D1-D9, core/kivDiagramm_index.cpp).
    // A walk over the whole diagram: tests and fuzzers call it after each change.
    std::string verifyIndexes();
    // What the set of unsaved records misses (core/SaveSet.h): a member or member link that a
    // save would write and that the trusted set does not hold (rule D10, S1); empty when nothing.
    std::string verifySaveSet() const;
    // Both, for the checks where the diagram settles (the end of a save, of an undo step, of a
    // touch); empty without a walk for a diagram of more than kVerifyRecordLimit members and
    // links, whose walks would cost more than the change that asks.
    std::string verifyAtRest();
    static constexpr std::size_t kVerifyRecordLimit = 2000;
    bool isCheapToVerify() const { return kivObjects_.size() + kivLinks_.size() <= kVerifyRecordLimit; }
    void setKivLinks(const LinkList& v);
    // The groups (type 303) among the objects, in the order of kivObjects.
    const ObjectList& groups() const { return groups_; }
    // The links leaving / entering the object, in the order of kivLinks.
    const LinkList& linksFrom(const kivObject* obj) const;
    const LinkList& linksTo(const kivObject* obj) const;
    // The links leaving or entering the object, each once, in the order of kivLinks.
    LinkList linksAt(const kivObject* obj) const;
    // Counts the changes of which links leave or enter which objects: while it stays, what
    // linksFrom and linksTo give holds the same links.
    uint64_t linkEndsRevision() const { return linkEndsRevision_; }
    // Whether every link leaving or entering `obj` is in `links`.
    bool linksAllIn(const kivObject* obj, const LinkSet& links) const;
    // Whether the distinct links of `distinct` hold every link of the diagram: then every link
    // at any object is among them. One look-up per link, against one per link end.
    bool holdsEveryLink(const LinkList& distinct) const;
    // Told by a member link whose `from` or `to` changed, so the link index follows.
    void linkEndsChanged(kivLink& link);
    // Told by a member whose id or GUID changed: the look-ups are built again when next asked.
    void memberIdentityChanged();
    // Told by a member or member link that may need writing (core/SaveSet.h).
    void memberUnsaved(kivObject& obj) { saveSet_.add(obj); }
    void linkUnsaved(kivLink& link) { saveSet_.add(link); }
    // Whether the next save writes only the members and links marked since the last one.
    bool savesChangedOnly() const { return saveSet_.trusted(); }
    const std::optional<LayerList>& kivLayers() const { return kivLayers_; }
    void setKivLayers(const std::optional<LayerList>& v) { kivLayers_ = v; }
    void setSortedObjects(const std::optional<ObjectList>& v) {
        sortedObjects_ = v;
        sortedMatchesNumbers_ = false;
    }
    std::shared_ptr<kivObject> lastRun() const { return lastRun_.lock(); }
    void setLastRun(const std::shared_ptr<kivObject>& o) { lastRun_ = o; }
    bool isNeedCheckStatus() const { return isNeedCheckStatus_; }
    void setIsNeedCheckStatus(bool v) { isNeedCheckStatus_ = v; }
    bool isBlockSync() const { return isBlockSync_; }
    void setIsBlockSync(bool v) { isBlockSync_ = v; }

    // ---- load, save, delete and look-ups ----
    void save() override;
    void deleteDiagramm();
    // Deletes the rows of a diagram made transient (one replaced by another copy), which keeps
    // its transient flag and leaves the cache without a notice.
    void deleteTransientDiagramm();
    std::shared_ptr<kivObject> objectByGUID(const std::string& guid);
    void relinkLink(const std::shared_ptr<kivLink>& link);
    void relinkLinkByGUID(const std::shared_ptr<kivLink>& link);
    void replaceObject(const std::shared_ptr<kivObject>& oldObject, const std::shared_ptr<kivObject>& newObject);
    // The first object whose name matches the pattern (case-insensitive, time-bounded),
    // here first, then depth first through the drill-downs; an invalid pattern finds nothing.
    std::shared_ptr<kivObject> findObjectByName(const OptString& pattern);
    // The first object with that list number, or nothing for 0.
    std::shared_ptr<kivObject> objectByListOrder(int64_t listOrder);
    // The first object whose name equals `name` ignoring case (a URL path step), or nothing
    // for an empty name.
    std::shared_ptr<kivObject> objectNamed(const std::string& name);
    std::string nameAsFile();
    std::string safeName() override;
    void addActiveObjectsTo(ObjectList& list, bool withFolders = false);
    void addActiveObjectsStep(ObjectList& list, bool withFolders, TreeWalk& walk);

    // ---- layers ----
    static platform::Point layerOffset() { return {20.0, 20.0}; }
    bool isActiveLayerLink(const kivLink& link) const;
    bool canExcludeObject(const std::shared_ptr<kivObject>& obj, int64_t layer) const;
    void excludeObject(const std::shared_ptr<kivObject>& obj, int64_t layer);
    bool canIncludeObject(const std::shared_ptr<kivObject>& obj, int64_t layer);
    void includeObject(const std::shared_ptr<kivObject>& obj, int64_t layer);

    // ---- ports and new links (core/geometry/kivDiagramm_ports.cpp) ----
    // The port position on `side` of `obj` nearest the side's middle that no other link uses,
    // looked for first toward `directions` (where the other end lies).
    platform::Point findPort(int64_t side, const std::shared_ptr<kivObject>& obj, int64_t directions);
    // NO when `p` is the last point of an incoming or the first point of an outgoing link.
    static bool isClearPortPoint(const platform::Point& p, const LinkList& in, const LinkList& out);
    // A new routed link between two different objects; nil when either is missing or they are one.
    std::shared_ptr<kivLink> linkFrom(const std::shared_ptr<kivObject>& from, const std::shared_ptr<kivObject>& to);

    // ---- layout and hit testing (core/geometry) ----
    bool checkNewRectPoint(const platform::Point& p);
    bool checkNewRectPoint(const platform::Point& p, uint64_t mask);
    platform::Rect getNewRectFor(const platform::Rect& rect, const std::shared_ptr<kivObject>& obj,
                                 const ObjectList* skipSet);
    bool sizeObject(const std::shared_ptr<kivObject>& obj, const platform::Rect& rect, bool fit) {
        return sizeObject(obj, rect, fit, nullptr);
    }
    // Snaps the object and its links to the grid.
    void fitToGird(const std::shared_ptr<kivObject>& obj);
    // Repairs and snaps the links at `obj`, every link for nil.
    void normalizeLinks(const std::shared_ptr<kivObject>& obj);
    // The canvas size that holds the content, from the kept reach of the members (built
    // when first asked, then kept by the index functions).
    platform::Size getfitSize();
    // The same size from a walk over every object and link, kept as the reference the kept
    // reach must match; tests compare the two.
    platform::Size getfitSizeScan();
    // Sets the canvas to the fitted size.
    void fitSize();
    // The rectangle covering every object and link; (0, 0, 0, 0) for an empty diagram.
    platform::Rect contentRect();
    // The first object, in list order, of layer `layer` whose select rectangle holds `p`.
    std::shared_ptr<kivObject> objectForPoint(const platform::Point& p);
    std::shared_ptr<kivObject> objectForPoint(const platform::Point& p, int64_t layer);
    // The first link of the active layer that `p` touches.
    std::shared_ptr<kivLink> linkForPoint(const platform::Point& p);
    platform::Rect safeRectForRect(const platform::Rect& rect, uint64_t mask);
    // The index of the members' places, built when first asked and kept up to date by the
    // changes of the object list and of the members' rects.
    const PlacementGrid& placementGrid();
    // Whether `obj` is in kivObjects, answered by the index of places.
    bool hasMember(const kivObject* obj);
    // Told by an object whose list number changed from `old`, so the kept list numbers follow.
    void memberListOrderChanged(kivObject& obj, int64_t old);
    // Builds the indexes an edit keeps (places, list numbers, completion) afresh; a load
    // calls it, so that the first edit finds them. The completion index is made without
    // changing any member: the first check writes what it always writes.
    void buildEditIndexes();
    // Builds those of them not built yet, keeping the rest: a screen that opens a diagram made
    // in this run (never loaded) calls it, so that its first edit finds them too.
    void prepareEditIndexes();
    // Lets go of those indexes; what asks for one next builds it again.
    void dropEditIndexes();
    // Whether loadByID builds them (YES); a class-wide switch for tests and benchmarks that
    // compare a load and its first edits without.
    static bool isBuildEditIndexesOnLoad();
    static void setBuildEditIndexesOnLoad(bool v);
    // Told by a member whose rect changed from `old`.
    void memberRectChanged(kivObject& obj, const platform::Rect& old);
    // Told by a member link whose route changed.
    void memberLinkChanged(kivLink& link);
    // The same, the route having had the bounds `before` and now `after` (its bounds()).
    void memberLinkChanged(kivLink& link, const platform::Rect& before, const platform::Rect& after);
    // `objects` members and `links` links are about to move together (a large selection
    // dragged or its move undone): past a quarter of the diagram, the kept reach is let go
    // rather than told of each; the next question makes it again in one pass. Past half of a
    // diagram of kSaveSetLetGoRecords or more, the set of unsaved records is let go too (the
    // next save asks every record); otherwise it takes room for them all at once.
    static constexpr std::size_t kSaveSetLetGoRecords = 1000;
    void willMoveMany(std::size_t objects, std::size_t links);
    // The members whose rect may meet `rect` (every group among them), each once, in the
    // order of kivObjects; NO when the index cannot answer (a member listed twice), and
    // the caller looks at every member.
    bool objectsNear(const platform::Rect& rect, std::vector<kivObject*>& out);
    // The links whose bounds meet `rect`, each once, in the order of kivLinks; NO when the
    // index cannot answer (a link listed twice).
    bool linksNear(const platform::Rect& rect, std::vector<kivLink*>& out);
    // Whether `link` is in kivLinks.
    bool hasLink(const kivLink* link) const { return linkEntries_.count(link) != 0; }
    // Counts the changes of which objects are members: while it and linkEndsRevision stay,
    // the members and links are those they were.
    uint64_t membersRevision() const { return membersRevision_; }

    // ---- placement checks (canvas) ----
    // YES when `rect` is a free place for an object in the layers of `mask`, skipping `skip`
    // and the objects of `skipSet`.
    bool checkNewRect(const platform::Rect& rect, const std::shared_ptr<kivObject>& skip,
                      const ObjectList* skipSet, uint64_t mask);
    bool checkNewRect(const platform::Rect& rect, const std::shared_ptr<kivObject>& skip, uint64_t mask);
    bool checkNewRect(const platform::Rect& rect, const std::shared_ptr<kivObject>& skip);
    bool checkNewRect(const platform::Rect& rect, const std::shared_ptr<kivObject>& skip, const ObjectList* skipSet);
    // Whether `rect` keeps the size and edge limits of a place for `obj`: all that checkNewRect
    // asks when every other member is skipped.
    bool keepsPlaceLimits(const platform::Rect& rect, const std::shared_ptr<kivObject>& obj);
    // Whether the distinct objects of `distinct` hold every member of the diagram.
    bool holdsEveryMember(const ObjectList& distinct);
    // The mask a check uses: the object's layers, else the active layer's bit (0 without layers).
    uint64_t placementMask(const std::shared_ptr<kivObject>& obj) const;
    // Gives the object `rect` (a free place near it, unless fit or skipLinks is given); the
    // ends of its links follow, but for the links in `skipLinks` (a selection's own links,
    // moved with it).
    bool sizeObject(const std::shared_ptr<kivObject>& obj, const platform::Rect& rect, bool fit,
                    const LinkSet* skipLinks);
    // The same, told whether every link at `obj` is in `skipLinks` (linksAllIn); NO is always
    // safe, the links are then looked at one by one.
    bool sizeObject(const std::shared_ptr<kivObject>& obj, const platform::Rect& rect, bool fit,
                    const LinkSet* skipLinks, bool endsStay);
    platform::Rect safeRectForRect(const platform::Rect& rect);
    // Grows the canvas to hold its objects; YES when it changed.
    bool extendSize();
    // `rect` corrected to a free place for `obj` (skipping `skipSet`) in the layers of `mask`;
    // the empty rectangle when none is acceptable.
    platform::Rect getNewRectFor(const platform::Rect& rect, const std::shared_ptr<kivObject>& obj,
                                 const ObjectList* skipSet, uint64_t mask);

    // ---- run engine: entry points (execution/kivDiagramm_run.cpp) ----
    // The objects whose wave runs now, by context key ("" for the empty context): a check
    // leaves them alone, which ends cycles. One map serves a whole cascade; a null map
    // starts a new one.
    using ExclusionMap = std::unordered_map<std::string, std::unordered_set<const kivObject*>>;
    void checkObject(const std::shared_ptr<kivObject>& obj, ExclusionMap* ex);
    void checkObject(const std::shared_ptr<kivObject>& obj, ExclusionMap* ex, int32_t mode);
    void checkObjectFull(const std::shared_ptr<kivObject>& obj, ExclusionMap* ex);
    void waveFromObject(const std::shared_ptr<kivObject>& obj, ExclusionMap* ex, int32_t mode);
    void checkCompleteStatus(int32_t mode);
    void checkCompleteStatusFull();
    void diagrammRun(int32_t mode);
    void diagrammRollback(int32_t mode);
    void forceSyncPlan();
    bool isHaveTimings();
    // NO for the root and a diagram without parent; else whether the parent is not a folder.
    bool isNotFolder();

    // ---- run engine: run start, dates and contexts (execution/kivDiagramm_run.cpp) ----
    // The contexts of the parent object; [""] without parent or under a timed folder, none
    // under a folder without timings.
    std::vector<std::string> parentContextsFor(int32_t mode) override;
    // The contexts in which the object must be examined: its own, its inputs', else the
    // child contexts of the parent contexts.
    std::vector<std::string> contextsListFor(const std::shared_ptr<kivObject>& obj, int32_t mode);
    // Starts the objects without inputs; nested inside waves and other runs like a wave (a
    // drill-down chain of any depth costs no stack).
    void diagrammRun(int32_t mode, const OptString& parentContext);
    OptDate isNeedRunNewObjectOnParentContext(int32_t mode, const OptString& parentContext);
    OptDate isNeedRunNewObjectOnContext(int32_t mode, const OptString& context);
    OptDate runDateFor(const std::shared_ptr<kivObject>& obj, int64_t port, int32_t mode, const OptString& context);
    OptDate runDateFor(const std::shared_ptr<kivObject>& obj, int64_t port, int32_t mode);
    OptDate minStartDateForObject(const std::shared_ptr<kivObject>& obj);
    OptDate minStartDateForObject(const std::shared_ptr<kivObject>& obj, int32_t mode);
    OptDate minStartDateForObject(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& context);
    OptDate maxEndDateForMode(int32_t mode);
    OptDate maxEndDateForMode(int32_t mode, const OptString& parentContext);

    // ---- run engine: object check, waves and completion (execution/kivDiagramm_check.cpp,
    // kivDiagramm_wave.cpp, kivDiagramm_completion.cpp) ----
    void checkObject(const std::shared_ptr<kivObject>& obj, ExclusionMap* ex, int32_t mode, const OptString& context);
    // How many object checks ran in this process (the tests count the engine's work by it).
    static uint64_t objectChecks();
    // A wave started while another runs (from a check it makes, a completion, a moved date) is
    // queued and runs when the step that started it returns, before the rest of the wave that
    // started it: the order of the objects' checks stays that of a nested call, and a chain
    // of any length costs no stack. A wave started outside any wave has ended on return.
    void waveFromObject(const std::shared_ptr<kivObject>& obj, ExclusionMap* ex, int32_t mode, const OptString& context);
    void processCompleted(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& context);
    // A wave of its own from the object, then the diagram's completion check in the parent
    // context, which reads the runs the wave moved: one unit, queued as one.
    void waveAndCheckStatus(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& context);
    // One queued wave (execution/kivDiagramm_wave.cpp).
    struct WaveFrame;
    void processRollback(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& context);
    void checkCompleteStatus(int32_t mode, const OptString& parentContext);
    // The same check as a walk over every member, kept as the reference the kept index must
    // match (and used while a member is listed twice); tests compare the two.
    void checkCompleteStatusScan(int32_t mode, const OptString& parentContext);
    // Whether checkCompleteStatus uses the kept index (YES) or the walk; a class-wide switch
    // for tests that compare the two.
    static bool isUseCompletionIndex();
    static void setUseCompletionIndex(bool v);
    // Told by a member whose completion weight, fixed-weight mark or skip class may have
    // changed, and by one that took a timing, so the kept completion index follows.
    void memberCompletionChanged(kivObject& obj);
    void memberTimingsAdded(kivObject& obj);
    // Told of every change of a member's runs (core/RunStateRevision.h), so the open runs the
    // kept index holds follow.
    void memberRunStateChanged(const kivObject& obj);
    // The first member in list order, other than `except`, whose real run is open (started,
    // neither ended nor stopped); nullptr when there is none.
    std::shared_ptr<kivObject> firstOpenRealRun(const kivObject* except);
    void diagrammCompleted(int32_t mode, const OptString& parentContext);
    void diagrammFailed(int32_t mode, const OptString& parentContext);
    void diagrammResume(int32_t mode, const OptString& parentContext);
    void diagrammRollback(int32_t mode, const OptString& parentContext);
    void setDiagrammStart(const OptDate& date, int32_t mode, const OptString& parentContext);
    void forceSyncPlan(const OptString& parentContext);
    void setDiagrammProgress(float progress, const OptDate& date, int32_t mode, const OptString& parentContext);
    void checkPortTriggers(int32_t mode, const OptString& parentContext);

    // ---- project analysis (scheduling/analysis/) ----
    // Objects met by a walk of the analysis; it only guards against cycles.
    using ObjectSet = std::unordered_set<const kivObject*>;
    // The whole analysis, then the completion tracker forgets its diagrams.
    void tocAnalyseAsProject();
    // The analysis of this diagram; `nested` when it runs for a drill-down on behalf of its
    // parent (no project buffer hint, no plan, no milestone shift).
    void tocAnalyseAsProjectAs(bool nested);
    // Leaves isTOCNoETWarn set on the diagram when an object has no expected time.
    void tocCheckET();
    // The critical chain, first object first; nothing without an object to start from.
    std::optional<ObjectList> tocFindCriticalPath();
    // Extends `path` by the longest continuation from obj (objects already in `path` are never
    // entered); answers its length in calendar seconds.
    double tocAddCriticalPathFrom(const std::shared_ptr<kivObject>& obj, ObjectList& path);
    // Appends obj, then the longest chain of predecessors off the critical chain (farthest last).
    double tocAddReverseLocalCriticalPathFrom(const std::shared_ptr<kivObject>& obj, ObjectList& path);
    // For a critical object: the critical chain from its start up to it; nothing otherwise.
    std::optional<ObjectList> tocCollectCriticalPathFrom(const std::shared_ptr<kivObject>& obj);
    // Pulls the expected starts of the object's non-critical predecessors earlier.
    void reverseWaveFromObject(const std::shared_ptr<kivObject>& obj, ObjectSet* exclude);
    // Lays planned timings through the diagram along the chain (found when not given).
    void runAllPlanWithCrtPath(const std::optional<ObjectList>& chain, ObjectSet* ex);
    // The largest milestone deviation on the critical chain, off it; -1.0 for none. The first
    // reads the members that carry the critical mark, or the given ones when the caller knows
    // them (as the analysis does: its chain).
    double criticalPathMilesoneShift();
    double criticalPathMilesoneShift(const ObjectList& critical);
    double supplayPathMilesoneShift();
    // Gathers into `set` the start objects of the feeding chains of obj; NO when one of them
    // has no slack left.
    bool collectStartSupplayObjectsFor(const std::shared_ptr<kivObject>& obj, ObjectList& set);
    // Moves the planned (and unfinished real) start of every start object by `seconds`.
    void shiftStartFor(double seconds);
    // The shifts by the milestones after an analysis that marked `chain` critical.
    void shiftToMilestones(bool nested, const ObjectList& chain);
    // Whether any object or link carries an analysis mark; the diagram's own flags do not
    // count (its buffer flag holds the materials mark).
    bool isHaveTOCMark() override;
    // Clears the diagram's own marks, keeping the materials mark, then those of every object
    // and link.
    void clearTOCMarks() override;

    // ---- material roll-up (scheduling/materials/kivDiagramm_materials.cpp) ----
    // The mark that the materials of the objects changed, kept in the record's
    // isTOCNeedBuffer flag so that it is stored with the row.
    bool isMaterialsChanghed() const override { return isTOCNeedBuffer_; }
    void setIsMaterialsChanghed(bool v) override;
    // The diagram's own mark alone, without the diagrams above.
    void markMaterialsChanghed(bool v);
    // Rebuilds the parent object's roll-up usages from the objects and clears the mark.
    void composeDiagramMaterialUsages();
    void composeMaterialUsagesStep(TreeWalk& walk);
    void composeOwnMaterialUsages();

    // ---- project analysis (scheduling/analysis/kivDiagramm_projectStart.cpp) ----
    // The start of the project the diagram forms: the start of the plan timing of the first
    // object of its critical chain, as the analysis finds it; nothing without one.
    OptDate projectStartDate();

    // ---- ordering, WBS and OPML ----
    std::string WBSWithRoot(const std::shared_ptr<kivDiagramm>& root) override;
    bool isChildOf(const std::shared_ptr<kivObject>& holder) override;
    // ---- walks over the tree: its own part, then every object ----
    void hierarchySaveStep(TreeWalk& walk) override;
    void hierarchySetFlagStep(uint64_t flags, TreeWalk& walk) override;
    void hierarchyFindObjectStep(uint64_t id, std::shared_ptr<kivObject>& found, TreeWalk& walk) override;
    void hierarchyFindCopyStep(const std::shared_ptr<kivObject>& source, std::shared_ptr<kivObject>& found,
                               TreeWalk& walk) override;
    void hierarchyLinkObjectStep(const std::shared_ptr<kivObject>& root, TreeWalk& walk) override;
    void clearIDFullStep(bool full, TreeWalk& walk) override;
    // Groups first, so their members take the group's assignments.
    void hierarchyReassignStep(TreeWalk& walk) override;
    void hierarchyReplaceIDsStep(int32_t kind, const RegistryIDMap& map, TreeWalk& walk) override;
    void usedCalendarsStep(RecordSet<kivCalendar>& set, TreeWalk& walk) override;
    void usedWorkResourcesStep(RecordSet<kivWorkResource>& set, TreeWalk& walk) override;
    void usedMaterialResourcesStep(RecordSet<kivMaterialResource>& set, TreeWalk& walk) override;
    void usedLocationsStep(RecordSet<kivLocation>& set, TreeWalk& walk) override;
    using kivObject::usedMaterialResources;
    // The material resources of the usages of the diagram's own objects, their roll-ups
    // included; the drill-downs are not walked.
    RecordSet<kivMaterialResource> usedMaterialResources();

    // ---- archive coding and moving objects ----
    // Decoded diagrams are transient records with temporary ids until they are placed.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;
    // The record classes a diagram archive may hold.
    static std::vector<std::string> archiveClasses();
    // The diagram archived in `data`, or nothing for data that is not a diagram archive.
    static std::shared_ptr<kivDiagramm> unarchiveDiagramm(const std::vector<uint8_t>& data,
                                                          platform::CoderDelegate* delegate = nullptr);
    void move(const std::shared_ptr<kivObject>& obj, const std::shared_ptr<kivDiagramm>& target);

    // ---- folders ----
    // The folders (type 501) that show the diagram with that GUID as drill-down or version.
    static std::vector<std::shared_ptr<kivObject>> foldersForDiagram(const OptString& guid);
    void addFolderDiagrammToStep(std::vector<std::shared_ptr<kivDiagramm>>& list, TreeWalk& walk) override;

    // ---- copies ----
    // Independent records: copied objects and links, links joining the copies.
    std::shared_ptr<kivObject> copy() override;
    std::shared_ptr<kivDiagramm> copyDiagramm();

    // The OPML elements of the objects, nested through their drill-downs.
    void OPMLStep(std::string& out, TreeWalk& walk) override;

private:
    // The members and links a save writes: those in saveSet_ when it is trusted (NO when it
    // is not), else all of them, starting the set over (core/kivDiagramm_save.cpp).
    bool saveChangedMembers();
    void saveAllMembers();

    // The steps of copyDiagramm, which walks the drill-downs on a stack of its own.
    std::shared_ptr<kivDiagramm> copyDiagrammStart();
    void copyDiagrammAddMember(const std::shared_ptr<kivObject>& c);
    void copyDiagrammFinish(const std::shared_ptr<kivDiagramm>& made,
                            const std::unordered_map<const kivObject*, std::shared_ptr<kivObject>>& copies);

    // Drops the links that touch obj, and obj as last run and as focus: the steps that
    // removing and deleting an object share.
    void detachObject(const std::shared_ptr<kivObject>& obj);
    // addObject and restoreObject: `restoring` keeps the identities of an archived drill-down.
    void addMember(const std::shared_ptr<kivObject>& obj, bool isLoad, bool restoring);

    // ---- indexes (kivDiagramm_index.cpp) ----
    struct LinkEntry {
        uint64_t order;  // the link's key in kivLinks_, which increases along the list
        const kivObject* from;
        const kivObject* to;
    };
    // Every change of kivObjects_ and kivLinks_ goes through these, so the indexes below
    // always describe the lists: the rules D1-D10 at the top of core/kivDiagramm_index.cpp,
    // whose numbers start the answers of verifyIndexes() and verifyAtRest().
    void appendMember(const std::shared_ptr<kivObject>& obj);
    void eraseMember(const std::shared_ptr<kivObject>& obj);
    void appendLink(const std::shared_ptr<kivLink>& link);
    void eraseLink(const std::shared_ptr<kivLink>& link);
    // One pass over the lists for many members or links (each at most once in `links`).
    void eraseMembers(const std::unordered_set<const kivObject*>& members);
    void eraseLinks(const LinkList& links);
    // appendLink's steps but the end lists: the link listed, owed to the store, and (when new
    // to the diagram) given its entry, its place in the link grid and in the content extent.
    // Its entry, or nullptr for a link listed already.
    LinkEntry* enterLink(const std::shared_ptr<kivLink>& link);
    // Files the link under its ends; `entry` is its entry in linkEntries_, with its order set.
    // `last` when the link comes after every link indexed (appended), so no place is searched.
    void indexLinkEnds(const std::shared_ptr<kivLink>& link, LinkEntry& entry, bool last);
    // Appends the `coming` links as appendLink does, with the indexes sized once and each end
    // list grown once (a load and a new link list know them all before they join).
    void appendLinks(const LinkList& coming);
    void buildIDLookup();
    void buildGUIDLookup();
    // Parts of verifyIndexes: the link entries and end lists; the groups and the id look-up.
    std::string verifyLinkEnds() const;
    std::string verifyGroupsAndIDs() const;

    // ---- kept timing-state regions (objects/kivDiagramm_regions.cpp) ----
    // The region as kept, made again when the run state changed since; `bounds` (when asked)
    // gets the bounds of each of its polygons.
    const std::optional<VtxPolygonList>& vorKeptAreaForTimingState(int32_t state, int32_t mode, int64_t layer,
                                                                   const std::vector<platform::Rect>** bounds);
    std::optional<VtxPolygonList> vorComputeAreaForTimingState(int32_t state, int32_t mode, int64_t layer);
    // A member came, went or changed: each kept region revisits it at its next update.
    // `moved`: only the object's rectangle changed, not its run state.
    void markTimingRegions(const kivObject* obj, bool moved = false);
    // The working area less the parts cut off by the objects at `cutters` (indexes into `others`).
    std::optional<VtxPolygonList> vorCellFor(const platform::Rect& a, const std::vector<platform::Rect>& others,
                                             const std::vector<uint32_t>& cutters);


    MemberList kivObjects_;
    MemberLinkList kivLinks_;
    SaveSet saveSet_;
    ObjectList groups_;
    PointerMap<const kivLink*, LinkEntry> linkEntries_;
    // The parts of one queued wave: its start, one link of it (false when none is left), its end.
    void startWave(WaveFrame& frame);
    bool stepWave(WaveFrame& frame);
    void endWave(WaveFrame& frame);
    static void runWave(std::unique_ptr<WaveFrame> frame);
    // Runs `work` as one step of the run engine's queue: at once while runs nest less than
    // the bound deep, else after the step that asked for it.
    void runNested(std::function<void()> work);
    void runStartObjects(int32_t mode, const OptString& parentContext);
    LinkEndLists ends_;
    uint64_t linkEndsRevision_ = 0;
    uint64_t membersRevision_ = 0;
    // First member per id and per GUID; each valid only while its flag is set (built on the
    // first look-up, so that a load, which looks up by id only, builds no GUID look-up).
    std::unordered_map<uint64_t, kivObject*> byID_;
    std::unordered_map<std::string, kivObject*> byGUID_;
    bool idLookupValid_ = false, guidLookupValid_ = false;
    std::optional<LayerList> kivLayers_;
    std::optional<ObjectList> sortedObjects_;
    // The list numbers of the members (core/ListOrderIndex.h): built when first asked
    // (with the index of places, whose orders are the members' keys), then kept by the index
    // functions; nullptr while it cannot answer (a member listed twice) or is switched off.
    std::shared_ptr<ListOrderIndex> listOrder_;
    ListOrderIndex* listOrderIndex();
    // YES while sortedObjects_ is the order sortedObjects() built and no number changed
    // since; otherwise the kept order (which stays, as specified, until a membership change
    // drops it) may not be the order the numbers give now.
    bool sortedMatchesNumbers_ = false;
    // Built on demand; shared_ptr so that the header needs no complete type.
    std::shared_ptr<PlacementGrid> placementGrid_;
    std::shared_ptr<TimingRegionCache> timingRegions_;
    std::shared_ptr<LinkGrid> linkGrid_;
    std::shared_ptr<ContentExtent> contentExtent_;
    // The kept reach, built when first asked (core/geometry/ContentExtent.h).
    const ContentExtent& contentExtent();
    // The completion check's view of the members (execution/CompletionIndex.h); built by the
    // first check, then kept by the index functions above.
    std::shared_ptr<CompletionIndex> completion_;
    std::weak_ptr<kivObject> lastRun_;
    bool isNeedCheckStatus_ = false, isBlockSync_ = false;

protected:
    // The canvas takes a new size: the groups lay themselves out again.
    void applyRect(const platform::Rect& r) override;
};
