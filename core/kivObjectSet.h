#pragma once
// The selection set: objects of one diagram taken together with the links between them, the
// unit of multiple selection, of copy and paste, of drag-and-drill and of text insertion.
//
// Invariants:
// - A member is listed once in `kivObjects`, a link once in `kivLinks`; `members_` and
//   `linkMembers_` hold exactly what the two lists hold.
// - In an attached set (one with a diagram) every link of `kivLinks` has both ends among the
//   members; a member alone brings no link in.
// - A member group brings its contained objects in with it and takes them out with it.
// - `wrongObjects` lists exactly the members that failed the last move check; `wrongMembers_`
//   holds what it holds.
// - The set never keeps its diagram alive, and creating or destroying a set adds nothing to
//   a diagram and removes nothing from one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/PointerMap.h"
#include "core/Vocabulary.h"
#include "platform/foundation/archives/Coding.h"
#include "platform/foundation/geometry/Geometry.h"

class kivObject;
class kivLink;
class kivDiagramm;
class kivAllocation;
namespace platform {
class Image;
}
namespace platform::gfx {
class Context;
class Font;
}  // namespace platform::gfx

// The pasteboard type under which a set is archived.
inline constexpr const char* ObjectSetPasteboardType = "com.zendrak.Plenvio.diagram";

class kivObjectSet : public platform::Coding {
public:
    using ObjectList = std::vector<std::shared_ptr<kivObject>>;
    using LinkList = std::vector<std::shared_ptr<kivLink>>;

    // ---- creation ----
    static std::string kivDiagramUTI() { return ObjectSetPasteboardType; }
    // A new empty set for the diagram; nothing gives a detached set.
    static std::shared_ptr<kivObjectSet> setFor(const std::shared_ptr<kivDiagramm>& d);
    // initWithDiagramm: an empty set.
    explicit kivObjectSet(const std::shared_ptr<kivDiagramm>& d = nullptr);
    // A detached set of these objects and links, its frame and bounds computed.
    kivObjectSet(ObjectList objects, LinkList links);
    ~kivObjectSet() override;
    kivObjectSet(const kivObjectSet&) = delete;
    kivObjectSet& operator=(const kivObjectSet&) = delete;

    // ---- membership ----
    bool isEmpty() const { return kivObjects_.empty(); }
    bool isMember(const kivObject* obj) const { return members_.count(obj) != 0; }
    void addObject(const std::shared_ptr<kivObject>& obj);
    void removeObject(const std::shared_ptr<kivObject>& obj);
    // Appends a link as it is (decoded and built sets); nothing and repeats are ignored.
    void addLink(const std::shared_ptr<kivLink>& link);
    std::shared_ptr<kivDiagramm> diagramm() const { return diagramm_.lock(); }
    // Attaches the set; on a diagram with layers the members and links go to its active layer.
    void setDiagramm(const std::shared_ptr<kivDiagramm>& d);
    const ObjectList& kivObjects() const { return kivObjects_; }
    void setKivObjects(const ObjectList& objects);
    const LinkList& kivLinks() const { return kivLinks_; }
    // Repeats and nothing are dropped.
    void setKivLinks(const LinkList& links);
    bool hasLink(const kivLink* link) const { return linkMembers_.count(link) != 0; }
    // The first member with that identifier; nothing for identifier 0.
    std::shared_ptr<kivObject> objectByID(uint64_t id) const;

    // ---- frame and bounds ----
    const platform::Rect& rect() const { return rect_; }
    void setRect(const platform::Rect& r) { rect_ = r; }
    const platform::Rect& bounds() const { return bounds_; }
    // The members' frames and the links' bounds.
    void checkBounds();
    // While one lives, nothing of the set moves: an addition extends the bounds by what it
    // brought instead of walking the whole set again. Batches nest.
    class AddingBatch {
    public:
        explicit AddingBatch(kivObjectSet& set);
        ~AddingBatch();
        AddingBatch(const AddingBatch&) = delete;
        AddingBatch& operator=(const AddingBatch&) = delete;

    private:
        kivObjectSet& set_;
    };
    // The members' rectangles.
    void resetFrame();
    // The union of `rect` and `bounds`.
    platform::Rect selectFrame() const;
    // Sets `rect`; the membership follows it (members that leave it drop out, objects of the
    // active layer whose selection rectangle meets it join).
    void setSelectFrame(const platform::Rect& r);
    bool isObjectsChanged() const { return isObjectsChanged_; }

    // ---- moves ----
    // YES when every member, moved by the offset, passes its diagram's placement check; the
    // failing members go to `wrongObjects`. A set without diagram always passes.
    bool checkMove(double dx, double dy);
    bool isWrong(const std::shared_ptr<kivObject>& obj) const { return isWrong(obj.get()); }
    bool isWrong(const kivObject* obj) const { return wrongMembers_.count(obj) != 0; }
    // Told by a move, before it changes them, of what it changes: each member, in the order of
    // kivObjects; each of kivLinks, in its order (the move translates its points and changes
    // nothing else of it); and each other link at a member (the member's move takes its end
    // along; one between two members may be told twice).
    class MoveWitness {
    public:
        virtual ~MoveWitness() = default;
        virtual void memberMoves(const std::shared_ptr<kivObject>& obj) = 0;
        virtual void memberLinkMoves(const std::shared_ptr<kivLink>& link) = 0;
        virtual void borderLinkMoves(const std::shared_ptr<kivLink>& link) = 0;
    };
    // Moves links and members by the offset through the diagram's placement, telling
    // `witness` (when given) of each before it changes.
    void moveBy(double dx, double dy, MoveWitness* witness = nullptr);
    // Moves the set so that its rectangle's origin lies on the grid.
    void fitToGird();
    // The offset fitToGird moves by; zero when the set lies on the grid.
    platform::Size girdOffset() const;
    const std::optional<ObjectList>& wrongObjects() const { return wrongObjects_; }
    void setWrongObjects(const std::optional<ObjectList>& v);
    bool isWrongChanged() const { return isWrongChanged_; }

    // ---- drawing ----
    // Group areas first, then the members, then the links.
    void draw();
    void draw(platform::gfx::Context& ctx);
    // The same, leaving out what does not meet `area` (a group's area or a member by its
    // frame, a link by its bounds, each grown by `margin` for what is drawn around it).
    void draw(platform::gfx::Context& ctx, const platform::Rect& area, double margin);
    // What drawing an area looks at: the members whose frame and the links whose bounds may
    // meet `area` (the others do not), each once, in the set's order, found through the
    // diagram's indexes rather than a walk of the set. NO when those cannot answer for the
    // set (a detached set, a member or link that is not the diagram's): the caller walks it.
    bool near(const platform::Rect& area, std::vector<kivObject*>& objects, std::vector<kivLink*>& links);

    // ---- identities and walks over the members' trees ----
    void clearID() { clearIDFull(true); }
    void clearIDFull(bool full);
    void hierarchySave() {}
    void hierarchySetFlag(uint64_t flags);
    std::shared_ptr<kivObject> hierarchyFindObject(uint64_t id);
    std::shared_ptr<kivObject> hierarchyFindCopy(const std::shared_ptr<kivObject>& source);
    void hierarchyLinkObject(const std::shared_ptr<kivObject>& root);
    // Groups first, so their members take the groups' assignments.
    void hierarchyReassign();
    void hierarchyReplaceID(int32_t kind, uint64_t oldID, uint64_t newID);
    // The set where the walks want an object as the root of a tree: it finds objects and
    // copies among all members. Use it only while the set lives.
    std::shared_ptr<kivObject> walkRoot();

    // ---- copies and the pasteboard archive ----
    // A detached deep copy: copied members with their drill-downs, copied links joining them.
    std::shared_ptr<kivObjectSet> copy() const;
    // Reattaches a decoded link to the members its end identifiers name.
    void relinkLink(const std::shared_ptr<kivLink>& link);
    // relinkLink for each of the links, the members looked up by identifier once for all.
    void relinkLinks(const LinkList& links);
    std::string codingClassName() const override { return "kivObjectSet"; }
    // Saves an attached set's diagram first when a member has no row yet, so the archived
    // links can find their ends again.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    // A detached set whose members and links will be stored as new rows.
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;
    static void registerCodingClasses();
    // The archive that carries a set on the pasteboard; empty when none was made.
    static std::vector<uint8_t> archivedData(const std::shared_ptr<kivObjectSet>& set);
    // The set archived in `data`; nothing (and a logged reason) for anything else.
    static std::shared_ptr<kivObjectSet> unarchiveObjectSet(const std::vector<uint8_t>& data);

    // ---- drag-and-drill ----
    // The type a new object standing for the set takes: the most frequent process, resource,
    // document or folder type; 100 when there is none.
    int32_t typeToPresent() const;
    // Links from outside into the members, and from the members to outside.
    LinkList inputLinks() const { return borderLinks(true); }
    LinkList outputLinks() const { return borderLinks(false); }

    // ---- objects from text (core/kivObjectSet_text.cpp) ----
    // Text layouts: one object, one per line, name and description pairs, blocks.
    enum TextLayout : int32_t {
        TextLayoutOneObject = 0,
        TextLayoutNames = 1,
        TextLayoutNamesAndDescriptions = 2,
        TextLayoutBlocks = 3,
    };
    static int64_t objectsCountInText(const OptString& text, int32_t layout);
    // A detached set of processes made from the text; nothing when the text gives none.
    static std::shared_ptr<kivObjectSet> setFromText(const OptString& text, int32_t layout);
    // Adds a process sized for its texts at the first free place of the block.
    void addObjectWithName(const OptString& name, const OptString& desc);

    // ---- editing all members as one object (core/kivObjectSet_attributes.cpp) ----
    // Getters answer the value the members share, or the mixed answer below.
    static constexpr int32_t kMixedType = ObjectTypeVarious;
    static constexpr int32_t kMixedFlag = -1;
    static constexpr double kMixedEstimate = -1;

    int32_t kivType() const;
    // Changes the members that can change, transforms those that can be transformed.
    void setKivType(int32_t type);
    bool typeCanChange(int32_t type) const;
    bool typeCanTransform(int32_t type) const;

    OptString name() const;
    void setName(const OptString& name);
    OptString description() const;
    void setDescription(const OptString& desc);

    // Tri-states: 1 YES, 0 NO, -1 mixed.
    int32_t isCompleteBonusFixed() const;
    void setIsCompleteBonusFixed(bool v);
    int64_t completeBonus() const;
    void setCompleteBonus(int64_t v);
    int32_t isHidden() const;

    bool isCanHaveAllocation() const;
    // A new allocation of no object with the common location and the roles all members
    // share; nothing when the members differ.
    std::shared_ptr<kivAllocation> allocation() const;
    void setAllocation(const std::shared_ptr<kivAllocation>& allocation);

    OptString linkRef() const;
    void setLinkRef(const OptString& ref);
    OptString linkTitle() const;
    void setLinkTitle(const OptString& title);
    // Opens the link of the first member that has one.
    void activateLink();

    std::shared_ptr<platform::Image> image() const;
    void setImage(const std::shared_ptr<platform::Image>& image);

    double colorAlpha() const;
    void setColorAlpha(double v);
    double colorRed() const;
    void setColorRed(double v);
    double colorGreen() const;
    void setColorGreen(double v);
    double colorBlue() const;
    void setColorBlue(double v);

    OptString nameFontFace() const;
    void setNameFontFace(const OptString& face);
    int64_t nameFontSize() const;
    void setNameFontSize(int64_t size);
    OptString descriptionFontFace() const;
    void setDescriptionFontFace(const OptString& face);
    int64_t descriptionFontSize() const;
    void setDescriptionFontSize(int64_t size);
    OptString descriptionLabelFontFace() const;
    void setDescriptionLabelFontFace(const OptString& face);
    int64_t descriptionLabelFontSize() const;
    void setDescriptionLabelFontSize(int64_t size);
    platform::gfx::Font nameFont() const;
    platform::gfx::Font descriptionFont() const;
    platform::gfx::Font boldDescriptionFont() const;

    int32_t timeUnitType() const;
    void setTimeUnitType(int32_t unit);
    double expectedTime() const;
    void setExpectedTime(double v);
    double optimisticTime() const;
    void setOptimisticTime(double v);
    double pessimisticTime() const;
    void setPessimisticTime(double v);
    double mostLikelyTime() const;
    void setMostLikelyTime(double v);
    double expectedTimeInUnits() const;
    void setExpectedTimeInUnits(double v);
    double optimisticTimeInUnits() const;
    void setOptimisticTimeInUnits(double v);
    double pessimisticTimeInUnits() const;
    void setPessimisticTimeInUnits(double v);
    double mostLikelyTimeInUnits() const;
    void setMostLikelyTimeInUnits(double v);
    double lateStartTime() const;
    void setLateStartTime(double v);
    double lateStartTimeInUnits() const;
    void setLateStartTimeInUnits(double v);

private:
    // Whether the object is on the attached diagram's active layer (always, without layers).
    bool inActiveLayer(const kivObject& obj) const;
    void rebuildMembers();
    void rebuildWrongMembers();
    // Links of the diagram that enter (input) or leave the members from or to outside.
    LinkList borderLinks(bool input) const;
    // Relinks the trees of copied or decoded members with the whole set as their root.
    void linkMemberTrees();
    // Completion changed: an attached set's diagram re-checks its status.
    void checkStatus() const;

    // Smallest rectangle around rectangles, its edges gathered in single precision (the
    // bounds' own rounding); the zero rectangle for none.
    class FloatExtent {
    public:
        void add(const platform::Rect& r);
        platform::Rect rect() const;

    private:
        bool any_ = false;
        float left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    };

    std::weak_ptr<kivDiagramm> diagramm_;
    ObjectList kivObjects_;
    LinkList kivLinks_;
    // The members of kivObjects_, for look-ups that must not scan the list.
    std::unordered_set<const kivObject*> members_;
    platform::Rect rect_{}, bounds_{};
    // The links of kivLinks_, for look-ups that must not scan the list.
    PointerMap<const kivLink*, bool> linkMembers_;  // kivDiagramm::LinkSet
    // While addingBatches_ > 0, boundsExtent_ holds the edges bounds_ was made from.
    FloatExtent boundsExtent_;
    int addingBatches_ = 0;
    std::optional<ObjectList> wrongObjects_;
    // The objects of wrongObjects_, for look-ups that must not scan the list.
    std::unordered_set<const kivObject*> wrongMembers_;
    bool isObjectsChanged_ = false, isWrongChanged_ = false;
    // For the member at each place of kivObjects_ (while it is still the one there), whether
    // every diagram link at it is one of kivLinks_, as the diagram `staysOf_` said at its
    // link revision `staysRevision_`. Only a link leaving the set (or the diagram's links
    // changing) can turn a YES false, and each of those forgets them all.
    std::vector<const kivObject*> stayKeys_;
    std::vector<char> stays_;
    const kivDiagramm* staysOf_ = nullptr;
    uint64_t staysRevision_ = 0;
    void forgetStays() { stayKeys_.clear(); }
    // Where each member and link stands in kivObjects_ and kivLinks_, for near(). Made when
    // asked after a change: it holds while the lists keep their lengths, every place looked
    // up still holds what it names, and the diagram's members and links stay as they were.
    struct Places;
    std::unique_ptr<Places> places_;
    // Brings places_ up to date; NO when a member or link is not the diagram's.
    bool placesFor(kivDiagramm& d, bool afresh);
};
