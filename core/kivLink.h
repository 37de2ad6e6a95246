#pragma once
// A directed connection between two objects of one diagram, with its route of typed points.
//
// Invariants:
// - `count` never exceeds the capacity of the point array; the capacity grows by 7 records and
//   never shrinks. The points past those made so far read as zero points once made. Stored
//   and archived routes are 12-byte little-endian records; a count larger than the records
//   present is cut to the records present.
// - The columns `out_port`/`in_port` run crosswise: `out_port` holds `port` (the target's
//   input port) and `in_port` holds `outPort` (the source's output option).
// - A link is written only when dirty and both ends have rows; only a "done" step counts as
//   written (a failure is reported and leaves it dirty; a failed insert takes no row id).
// - The diagram reference is weak (the diagram owns its links); the ends are owned.
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <span>
#include <vector>

#include "core/SeldomSet.h"
#include "core/Vocabulary.h"
#include "platform/foundation/archives/Coding.h"
#include "platform/foundation/geometry/Geometry.h"

namespace rowtable {
template <class Record>
class Table;
}  // namespace rowtable
namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
class Statement;
class RecordArena;
}  // namespace platform

class kivObject;
class kivDiagramm;
namespace platform::gfx {
class Context;
}

// One route point: the routing's type bits and a point in diagram coordinates.
struct kivLinkPoint {
    int64_t type = 0;
    platform::Point point{};
    friend bool operator==(const kivLinkPoint&, const kivLinkPoint&) = default;
};

// What undo keeps of a link and puts back with setupLinkFrom, as plain values: its ends, ports,
// layer, forced flag and route.
struct kivLinkRoute {
    std::shared_ptr<kivObject> from, to;
    uint64_t port = 0, outPort = 0, layer = 0;
    bool forsedLink = false;
    std::pmr::vector<kivLinkPoint> points;
};

class kivLink : public platform::Coding, public std::enable_shared_from_this<kivLink> {
public:

    // Bytes of one stored route point.
    static constexpr size_t kPackedPointSize = 12;
    // Records added each time the point array grows.
    static constexpr int64_t kCapacityStep = 7;

    kivLink();
    // The route takes its memory from `arena` too (none: the heap).
    explicit kivLink(platform::RecordArena* arena);
    virtual ~kivLink() = default;
    kivLink(const kivLink&) = delete;
    kivLink& operator=(const kivLink&) = delete;

    // ---- construction (two phases: construct, then init) ----
    // With `arena` the link is made in it (a diagram load).
    static std::shared_ptr<kivLink> create(platform::RecordArena* arena = nullptr);
    static std::shared_ptr<kivLink> createWithFrom(const std::shared_ptr<kivObject>& from,
                                                   const std::shared_ptr<kivObject>& to);
    // A link being drawn from `from`: its first route point is the source's output port
    // nearest the touch point.
    static std::shared_ptr<kivLink> createWithFrom(const std::shared_ptr<kivObject>& from,
                                                   const platform::Point& touch);
    virtual void init();

    // ---- ports ----
    static std::string labelForPort(uint64_t port);
    // The bundle image name of a port's arrow.
    static std::string imageForPort(uint64_t port);

    // ---- flags ----
    uint64_t flags() const;
    void setFlags(uint64_t flags);
    bool isHaveTOCMark() const { return isTOCCriticalPath_ || isTOCNeedBuffer_; }
    void clearTOCMarks();

    // ---- recording setters ----
    void setPort(uint64_t port);
    void setIsEmergencyLink(bool v);
    void setForsedLink(bool v);
    void setLayer(uint64_t layer);
    // What a change of the route or the ends calls: setIsNeedSave(true), the diagram's link
    // indexes told of the new route, and the diagram marked changed (objectChanged).
    void linkChanged();
    // Moves every point by (dx, dy), as linkChanged tells (a selection dragged whole).
    void translate(double dx, double dy);
    void clearID();

    // ---- route points ----
    void confirmCapacity(int64_t n);
    void add(int64_t type, const platform::Point& point);
    void copyPoints(const kivLinkPoint* points, int64_t count);
    // The route packed as `count` 12-byte records.
    std::vector<uint8_t> packedPoints() const;
    // Takes the whole records of `bytes` (at most `count` of them, never more than present).
    void unpackPoints(std::span<const uint8_t> bytes, int64_t count, bool exactCapacity);

    // ---- direction helpers (core/geometry/kivLink_directions.cpp) ----
    // The side of the object's rect that the point lies on (top, left, bottom, right tested
    // in that order, exactly), DirectionNone when on none.
    static int64_t directionForPort(const platform::Point& p, const std::shared_ptr<kivObject>& obj);
    // The directions that lead from a toward b; DirectionNone for equal points.
    static int64_t directionsFrom(const platform::Point& a, const platform::Point& b);
    // The dominant direction from a toward b; DirectionAny for equal points.
    static int64_t prefferedDirectionFrom(const platform::Point& a, const platform::Point& b);
    // The side of rectangle a from which to head for rectangle b.
    static int64_t prefferedRectDirectionFrom(const platform::Rect& a, const platform::Rect& b);
    // Left and right swapped, top and bottom swapped.
    static int64_t reverseDirections(int64_t directions);

    // ---- route points (core/geometry/kivLink_points.cpp) ----
    // Opens `n` undefined records after index k (never after the last point); no change mark.
    void addEmptyPointsAfter(int64_t k, int64_t n);
    // Removes the points a...b (b cut to the last point); nothing when a > b.
    void removePointsFrom(int64_t a, int64_t b);
    // Extends a route under construction toward `p` (snapped to the grid), sliding the last
    // point along the segment that arrived at it instead of adding a bend where it can.
    void addPoint(const platform::Point& p);
    // Ends the route on the target's edge facing the last point, near `port`.
    void closeTo(const std::shared_ptr<kivObject>& target, const platform::Point& port);
    // An orthogonal jog of two points between point k and point k+1.
    void addPairAfter(int64_t k);
    // Two coincident points in the middle of segment k, to be dragged apart.
    void addSplitPairAfter(int64_t k);
    // Shifts every point.
    void moveBy(double dx, double dy);
    // Whether `p` lies within 12 points of a segment.
    bool touched(const platform::Point& p) const;

    // ---- route shaping (core/geometry/kivLink_shaping.cpp) ----
    // Put the start / end on a new place of its object's edge and route the link afresh.
    void setOutPortTo(const platform::Point& p);
    void setInPortTo(const platform::Point& p);
    // Move the start / end point to `p`, dragging the route behind it.
    void moveOutPortTo(const platform::Point& p);
    void moveInPortTo(const platform::Point& p);
    // The band within which point k may move; a width or height of 0 fixes that coordinate.
    platform::Rect restrictionOf(int64_t k) const;
    // Moves point k within its band and drags its two neighbours along.
    void movePoint(int64_t k, const platform::Point& p);
    // Snaps point k to the grid, then repairs the port stubs and removes duplicate bends.
    void fitToGird(int64_t k);
    // Snaps every point but the last to the grid, then removes duplicate bends.
    void fitToGird();
    // Removes pairs of coincident interior points.
    void normalize();
    // Repairs a start or end whose first or last segment does not leave its object properly.
    void normalizePorts();

    // ---- router (core/geometry/kivLink_routing.cpp) ----
    // Routes the link between its ends (from its start to its last point when it has points).
    void buildLink();
    // Routes a link without points to the target's port nearest to `p`.
    void buildLinkForInPort(const platform::Point& p);
    // Forgets the hand-made route and routes the link afresh.
    void resetLink();
    // Extends the route from its last point to `goal`, into the target's port when one is given.
    void buildTo(const platform::Point& goal, const std::shared_ptr<kivObject>& target, int64_t count);
    void buildTo(const platform::Point& goal, const std::shared_ptr<kivObject>& target, int64_t preffered,
                 int64_t count);
    // Other port positions the canvas offers for one end: `end` LinkPointStart is the out port,
    // anything else the in port.
    int64_t numberOfAlternativesFor(int64_t end) const;
    platform::Point alternativeAtIndex(int64_t index, int64_t end) const;
    // The points up to the count; null while the capacity is 0. The writable form reaches the
    // whole capacity.
    const kivLinkPoint* points() const { return points_.empty() ? nullptr : points_.data(); }
    kivLinkPoint* points();
    int64_t capacity() const { return capacity_; }
    int64_t count() const { return count_; }
    // Plain: callers keep it within the capacity (clamped here to be safe).
    void setCount(int64_t v);

    // ---- copy ----
    // A new link with the same ports, layer, flags, ends and route; no diagram, no row.
    std::shared_ptr<kivLink> copy() const;
    // Takes over another link's ends, ports, layer, route and iterator flag (undo); the
    // emergency flag and the analysis marks stay.
    void setupLinkFrom(const std::shared_ptr<kivLink>& other);
    // What setupLinkFrom takes over, kept without a link record; the points in `memory`.
    kivLinkRoute route(std::pmr::memory_resource* memory = std::pmr::get_default_resource()) const;
    void setupLinkFrom(const kivLinkRoute& route);

    // ---- geometry (core/kivLink_geometry.cpp) ----
    // The strongest class of the two ends (a missing target counts as class 1, a missing
    // source as class 0).
    int32_t linkClass() const;
    std::string linkClassDescription() const;
    bool isHidden() const;
    // Route length as the sum of |dx| + |dy|.
    float length() const;
    // The point `d` back from the route's end, walking the segments.
    platform::Point moveFromEnd(float d) const;
    platform::Point middlePoint() const { return moveFromEnd(length() / 2); }
    platform::Rect bounds() const;

    // ---- drawing (core/kivLink_drawing.cpp) ----
    void draw();
    void draw(platform::gfx::Context& ctx);
    void drawPreview(platform::gfx::Context& ctx, const platform::Point& at, double scale,
                     const platform::Point& shift);
    // The x positions (ascending, no duplicates, at most 10) where vertical segments of the
    // diagram's other links in this link's layer cross the horizontal segment a-b.
    std::vector<double> jumpsOn(const platform::Point& a, const platform::Point& b) const;

    // ---- database ----
    void save();
    static std::shared_ptr<kivLink> loadFrom(platform::Statement* st, platform::RecordArena* arena = nullptr);
    // The row's columns: their names, binds and reads (core/RowTable.h).
    static const rowtable::Table<kivLink>& rowTable();
    static std::shared_ptr<kivLink> loadByID(uint64_t id);
    static void deleteLinkByID(uint64_t id);
    void deleteFromBase();

    // ---- keyed archive ----
    std::string codingClassName() const override { return "kivLink"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;
    static void registerCodingClasses();

    // ---- plain accessors ----
    const std::shared_ptr<kivObject>& from() const { return from_; }
    // The holding diagram's link index follows both ends.
    void setFrom(const std::shared_ptr<kivObject>& o);
    const std::shared_ptr<kivObject>& to() const { return to_; }
    void setTo(const std::shared_ptr<kivObject>& o);
    uint64_t port() const { return port_; }
    uint64_t outPort() const { return outPort_; }
    void setOutPort(uint64_t v) { outPort_ = v; }
    std::shared_ptr<kivDiagramm> diagramm() const { return diagramm_.lock(); }
    void setDiagramm(const std::shared_ptr<kivDiagramm>& d) { diagramm_ = d; }
    bool forsedLink() const { return forsedLink_; }
    bool isTOCCriticalPath() const { return isTOCCriticalPath_; }
    void setIsTOCCriticalPath(bool v) { isTOCCriticalPath_ = v; }
    bool isTOCNeedBuffer() const { return isTOCNeedBuffer_; }
    void setIsTOCNeedBuffer(bool v) { isTOCNeedBuffer_ = v; }
    bool isLinkTouched() const { return isLinkTouched_; }
    void setIsLinkTouched(bool v) { isLinkTouched_ = v; }
    bool isEmergencyLink() const { return isEmergencyLink_; }
    uint64_t kivID() const { return kivID_; }
    void setKivID(uint64_t v) { kivID_ = v; }
    uint64_t kivToID() const { return kivToID_; }
    void setKivToID(uint64_t v) { kivToID_ = v; }
    uint64_t kivFromID() const { return kivFromID_; }
    void setKivFromID(uint64_t v) { kivFromID_ = v; }
    uint64_t diagrammID() const { return diagrammID_; }
    void setDiagrammID(uint64_t v) { diagrammID_ = v; }
    uint64_t layer() const { return layer_; }
    bool isNeedSave() const { return isNeedSave_; }
    // How a change of the link is marked: the flag and its diagram's save set (core/SaveSet.h);
    // false is the save's. The diagram is not told: linkChanged also tells it.
    void setIsNeedSave(bool v);
    bool isNeedLink() const { return isNeedLink_; }
    void setIsNeedLink(bool v) { isNeedLink_ = v; }
    const OptString& fromGUID() const { return importedEnds_.get(&ImportedEnds::from); }
    void setFromGUID(const OptString& g) { importedEnds_.set(&ImportedEnds::from, g); }
    const OptString& toGUID() const { return importedEnds_.get(&ImportedEnds::to); }
    void setToGUID(const OptString& g) { importedEnds_.set(&ImportedEnds::to, g); }

private:
    // Raises the capacity in steps of kCapacityStep until it holds `n` points; makes none.
    void growCapacity(int64_t n);
    // Makes the points of the whole capacity (zero points past those made).
    void makeAllPoints();
    // Re-checks the target's run state when the link belongs to a diagram.
    void recheckTarget();
    // setupLinkFrom's work, for a link or a kept route.
    void takeRoute(const std::shared_ptr<kivObject>& from, const std::shared_ptr<kivObject>& to, uint64_t port,
                   uint64_t outPort, uint64_t layer, bool forsedLink, const kivLinkPoint* points, int64_t count);

    // The ends and the flags first: what a walk over every link of a large diagram reads,
    // in the record's first cache line.
    std::shared_ptr<kivObject> from_, to_;
    bool forsedLink_ = false, isTOCCriticalPath_ = false, isTOCNeedBuffer_ = false, isLinkTouched_ = false,
         isEmergencyLink_ = false, isNeedSave_ = false, isNeedLink_ = false;
    uint64_t port_ = 0, outPort_ = 0;
    // The points made so far: at least `count_` of them, at most `capacity_`. A route read
    // from a row makes only its own points; the rest of the capacity is made (as zero points)
    // once something reaches past them, so a large load touches no memory for them.
    std::pmr::vector<kivLinkPoint> points_;
    int64_t count_ = 0;
    std::weak_ptr<kivDiagramm> diagramm_;
    uint64_t kivID_ = 0, kivToID_ = 0, kivFromID_ = 0, diagrammID_ = 0, layer_ = 0;
    int64_t capacity_ = 0;
    // The ends as an imported file names them, until they are joined; only imported links
    // have them, so a loaded link carries a pointer for both.
    struct ImportedEnds {
        OptString from, to;
    };
    SeldomSet<ImportedEnds> importedEnds_;
};
