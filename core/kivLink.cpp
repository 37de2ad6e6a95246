// The link record: flags, ports, route points, row in kiv_link and keyed archive.
#include "core/kivLink.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/RowSupport.h"
#include "core/RowTable.h"
#include "core/RowWriter.h"
#include "core/SaveJournal.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/runtime/RecordArena.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/text/Localization.h"

namespace {

constexpr const char* kDefaultPortLabel = "Default";

namespace linkkey {
// These strings are the archive format itself: encodeWithCoder and initWithCoder share them, so a
// changed spelling loses that value from archives already written.
constexpr const char* kivToID = "kivLink-kivToID";
constexpr const char* kivFromID = "kivLink-kivFromID";
constexpr const char* flags = "kivLink-flags";
constexpr const char* port = "kivLink-port";
constexpr const char* outPort = "kivLink-outPort";
constexpr const char* count = "kivLink-count";
constexpr const char* layer = "kivLink-layer";
constexpr const char* points = "kivLink-points";
}  // namespace linkkey

// Built on first use rather than at program start, so the table it takes from rowTable() is
// complete by then. save() and deleteLinkByID() share this one writer.
RowWriter<kivLink>& linkWriter() {
    static RowWriter<kivLink> writer(kivLink::rowTable());
    return writer;
}
// The column list comes from rowTable(), the same table loadFrom() reads the row with, so the two
// stay in step when a column is added.
platform::HeldStatement& selectLinkByIDStatement() {
    static platform::HeldStatement st(kivLink::rowTable().selectSQL("WHERE link_id=?"));
    return st;
}

using rowsupport::database;
using rowsupport::reportPrepareFailure;

// Shifts fix the byte order whatever the machine's own: 0x01020304 is written as 04 03 02 01.
// getLE32 is the exact inverse.
void putLE32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t getLE32(const uint8_t* in) {
    uint32_t v = 0;
    // The cast comes before the shift because a plain byte is promoted to a signed int, and a high
    // byte moved up by 24 bits would reach its sign bit.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[i]) << (8 * i);
    return v;
}

// Copies the bit pattern, not the number: 1.0f becomes 0x3F800000, not 1. memcpy is the defined
// way to do this; reading through a cast pointer is not.
uint32_t floatBits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

float bitsFloat(uint32_t v) {
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

}  // namespace

kivLink::kivLink() { registerCodingClasses(); }

// Without an arena the route points use the default memory resource. points_ keeps only a pointer
// to its resource, so the arena must still exist whenever the route grows or is freed.
kivLink::kivLink(platform::RecordArena* arena)
    : points_(arena != nullptr ? static_cast<std::pmr::memory_resource*>(arena) : std::pmr::get_default_resource()) {
    registerCodingClasses();
}

// The new end is stored before the diagram is told, so linkEndsChanged already sees it. Setting
// the same object again tells nobody.
void kivLink::setFrom(const std::shared_ptr<kivObject>& o) {
    if (from_ == o) return;
    from_ = o;
    if (auto d = diagramm_.lock()) d->linkEndsChanged(*this);
}

void kivLink::setTo(const std::shared_ptr<kivObject>& o) {
    if (to_ == o) return;
    to_ = o;
    if (auto d = diagramm_.lock()) d->linkEndsChanged(*this);
}

std::shared_ptr<kivLink> kivLink::create(platform::RecordArena* arena) {
    // The arena is passed twice: once to makeSharedIn and once as the constructor's argument,
    // which hands it on to points_.
    auto link = platform::makeSharedIn<kivLink>(arena, arena);
    link->init();
    return link;
}

std::shared_ptr<kivLink> kivLink::createWithFrom(const std::shared_ptr<kivObject>& from,
                                                 const std::shared_ptr<kivObject>& to) {
    auto link = create();
    // The ends are set directly, not through setFrom and setTo: a link fresh from create() has no
    // diagram to tell.
    link->from_ = from;
    link->to_ = to;
    return link;
}

std::shared_ptr<kivLink> kivLink::createWithFrom(const std::shared_ptr<kivObject>& from,
                                                 const platform::Point& touch) {
    auto link = create();
    // Must come before add(), which reads the source's rectangle to choose the start point's axis.
    // The target stays empty, so save() writes nothing until one is set.
    link->from_ = from;
    if (from) link->add(LinkPointStart, from->outPortFor(touch));
    return link;
}

void kivLink::registerCodingClasses() {
    static std::once_flag once;
    // Both constructors come through here; call_once keeps the registration single even when links
    // are first made on several threads.
    std::call_once(once, [] { platform::CodingRegistry::registerClass<kivLink>("kivLink", {"NSObject"}); });
}

void kivLink::init() {
    from_.reset();
    to_.reset();
    points_.clear();
    count_ = capacity_ = 0;
    port_ = outPort_ = 0;
    kivID_ = kivToID_ = kivFromID_ = diagrammID_ = layer_ = 0;
    diagramm_.reset();
    forsedLink_ = isTOCCriticalPath_ = isTOCNeedBuffer_ = isLinkTouched_ = isEmergencyLink_ = false;
    // Runs after the diagram and the row id are cleared, so it only marks the link unsaved: no
    // diagram hears of it, and setIsNeedSave does not reach distrustAll().
    linkChanged();
    isNeedLink_ = false;
}

// ---- ports ----

std::string kivLink::labelForPort(uint64_t port) {
    switch (port) {
        case 1: return "A";
        case 2: return "B";
        case 3: return "C";
        case 4: return "D";
        default: return platform::localized(kDefaultPortLabel);
    }
}

std::string kivLink::imageForPort(uint64_t port) {
    switch (port) {
        case 1: return "arrowA.png";
        case 2: return "arrowB.png";
        case 3: return "arrowC.png";
        case 4: return "arrowD.png";
        default: return "arrow.png";
    }
}

// ---- flags ----

uint64_t kivLink::flags() const {
    uint64_t f = 0;
    if (forsedLink_) f |= LinkFlagForsed;
    if (isEmergencyLink_) f |= LinkFlagEmergency;
    // Stored inverted: a link straight from init() gives exactly LinkFlagNotTouched, and a flags
    // value of 0 reads back as touched.
    if (!isLinkTouched_) f |= LinkFlagNotTouched;
    if (isTOCCriticalPath_) f |= LinkFlagCriticalPath;
    if (isTOCNeedBuffer_) f |= LinkFlagNeedBuffer;
    return f;
}

// Replaces all five marks, so a bit absent from f clears its mark. It neither marks the link
// unsaved nor rechecks the target, which suits its use while a row or an archive is being read.
void kivLink::setFlags(uint64_t f) {
    forsedLink_ = (f & LinkFlagForsed) != 0;
    isEmergencyLink_ = (f & LinkFlagEmergency) != 0;
    isLinkTouched_ = (f & LinkFlagNotTouched) == 0;
    isTOCCriticalPath_ = (f & LinkFlagCriticalPath) != 0;
    isTOCNeedBuffer_ = (f & LinkFlagNeedBuffer) != 0;
}

void kivLink::clearTOCMarks() {
    // linkChanged() runs only for a mark that was really set, so clearing a link without marks
    // leaves its save state alone.
    if (isTOCCriticalPath_) {
        isTOCCriticalPath_ = false;
        linkChanged();
    }
    if (isTOCNeedBuffer_) {
        isTOCNeedBuffer_ = false;
        linkChanged();
    }
}

// ---- recording setters ----

void kivLink::recheckTarget() {
    // Needs both a live diagram and a target. While a row is being read there is neither, so the
    // setPort call in the table's reader triggers no check.
    if (diagramm_.lock() && to_) to_->checkSelfFull();
}

void kivLink::setPort(uint64_t port) {
    if (port == port_) return;
    port_ = port;
    recheckTarget();
}

void kivLink::setIsEmergencyLink(bool v) {
    if (v == isEmergencyLink_) return;
    isEmergencyLink_ = v;
    setIsNeedSave(true);
    recheckTarget();
}

void kivLink::setForsedLink(bool v) {
    if (v == forsedLink_) return;
    forsedLink_ = v;
    setIsNeedSave(true);
    recheckTarget();
}

void kivLink::setLayer(uint64_t layer) {
    if (layer == layer_) return;
    layer_ = layer;
    setIsNeedSave(true);
}

void kivLink::setIsNeedSave(bool v) {
    if (!v) {
        isNeedSave_ = false;
        return;
    }
    // The old state is read before the mark is set, so the diagram is told only on the change from
    // saved to unsaved: two calls in a row report the link once.
    const bool marked = isNeedSave_;
    isNeedSave_ = true;
    if (auto d = diagramm_.lock()) {
        // Marked already, it is in the diagram's set of unsaved records (core/SaveSet.h).
        if (!marked) d->linkUnsaved(*this);
    } else if (kivID_ != 0) {
        // A stored link that names no diagram: only a walk of every diagram is sure to find it.
        SaveSet::distrustAll();
    }
}

// Goes further than setIsNeedSave, which reports only the save state: here the diagram also learns
// that the link's content changed. The link is marked first, so it is already unsaved when the
// diagram reacts.
void kivLink::linkChanged() {
    setIsNeedSave(true);
    if (auto d = diagramm_.lock()) {
        d->memberLinkChanged(*this);
        d->objectChanged();
    }
}

// Only the stored end ids are reset; the end objects and the link's own row id stay, so a caller
// wanting a new row must clear that id too, as clearIDFullStep does.
void kivLink::clearID() {
    kivFromID_ = 0;
    kivToID_ = 0;
}

// ---- route points ----

void kivLink::growCapacity(int64_t n) {
    if (n <= capacity_) return;
    // Rounds the shortfall up to whole steps. If the step were 8, going from 0 to 9 would take (9
    // + 7) / 8 = 2 steps, giving 16. Growth starts from the present capacity, which after an
    // archive is read need not be a multiple of the step.
    const int64_t steps = (n - capacity_ + kCapacityStep - 1) / kCapacityStep;
    capacity_ += steps * kCapacityStep;
}

void kivLink::makeAllPoints() {
    // points_ may hold fewer entries than capacity_ promises, as after a row is read; this creates
    // the rest as blank points. It never shrinks the vector.
    if (static_cast<int64_t>(points_.size()) < capacity_) points_.resize(static_cast<size_t>(capacity_));
}

// The array has at least capacity_ entries, but only the first count_ belong to the route. Growing
// the route may move it, so the pointer must not be kept across add() or copyPoints().
kivLinkPoint* kivLink::points() {
    makeAllPoints();
    return points_.empty() ? nullptr : points_.data();
}

void kivLink::confirmCapacity(int64_t n) {
    growCapacity(n);
    if (n > static_cast<int64_t>(points_.size())) makeAllPoints();
}

void kivLink::add(int64_t type, const platform::Point& point) {
    if (count_ >= capacity_) capacity_ += kCapacityStep;
    // A separate check from the capacity: a route read from a row can have 3 stored points and a
    // larger capacity, so entry 3 must be created before it is written below.
    if (count_ >= static_cast<int64_t>(points_.size())) makeAllPoints();
    if ((type & LinkPointStart) != 0 && from_) {
        // A start point runs across the edge it leaves: horizontal from a side edge. A route
        // with no source yet (pasted, being drawn) keeps the axis it was given.
        const platform::Rect& r = from_->rect();
        // An exact comparison, so the point must lie precisely on the edge. For a rectangle from x
        // 100 to 180, a start at x 100 is horizontal and one at 140 vertical; a corner counts as a
        // side edge.
        const bool sideEdge = point.x == r.minX() || point.x == r.maxX();
        // Both axis bits are cleared before one is set, so a route never starts with two axes; the
        // other type bits are kept.
        type = (type & ~(LinkPointHorizontal | LinkPointVertical)) | (sideEdge ? LinkPointHorizontal : LinkPointVertical);
    }
    points_[static_cast<size_t>(count_)] = kivLinkPoint{type, point};
    ++count_;
    linkChanged();
}

void kivLink::copyPoints(const kivLinkPoint* points, int64_t count) {
    if (count < 0) count = 0;
    count_ = count;
    if (count == 0) return;
    // Growing may move this link's storage, so the source array must not be its own points. The
    // source must hold at least count entries.
    confirmCapacity(count);
    for (int64_t i = 0; i < count; ++i) points_[static_cast<size_t>(i)] = points[i];
    linkChanged();
}

void kivLink::setCount(int64_t v) {
    // The count cannot pass the capacity: with room for 8, asking for 20 gives 8. Lowering it
    // leaves the later points in storage, and raising it again brings them back.
    count_ = std::clamp<int64_t>(v, 0, capacity_);
    if (count_ > static_cast<int64_t>(points_.size())) makeAllPoints();
    if (auto d = diagramm_.lock()) d->memberLinkChanged(*this);
}

std::vector<uint8_t> kivLink::packedPoints() const {
    // Only the count_ points in use are packed, not the spare entries. Each record holds the type
    // at byte 0, x at 4 and y at 8, with coordinates narrowed to 32-bit floats.
    std::vector<uint8_t> out(static_cast<size_t>(count_) * kPackedPointSize);
    for (int64_t i = 0; i < count_; ++i) {
        const kivLinkPoint& p = points_[static_cast<size_t>(i)];
        uint8_t* rec = out.data() + static_cast<size_t>(i) * kPackedPointSize;
        putLE32(rec, static_cast<uint32_t>(p.type));
        putLE32(rec + 4, floatBits(static_cast<float>(p.point.x)));
        putLE32(rec + 8, floatBits(static_cast<float>(p.point.y)));
    }
    return out;
}

void kivLink::unpackPoints(std::span<const uint8_t> bytes, int64_t count, bool exactCapacity) {
    // Whole-number division drops an incomplete last record: with 12-byte records, 30 bytes give 2
    // points.
    auto records = static_cast<int64_t>(bytes.size() / kPackedPointSize);
    if (exactCapacity) {
        points_.assign(static_cast<size_t>(records), kivLinkPoint{});
        capacity_ = records;
    } else {
        // The capacity as the points would grow to; only the records are made.
        growCapacity(records);
        if (records > static_cast<int64_t>(points_.size())) points_.resize(static_cast<size_t>(records));
    }
    for (int64_t i = 0; i < records; ++i) {
        const uint8_t* rec = bytes.data() + static_cast<size_t>(i) * kPackedPointSize;
        kivLinkPoint& p = points_[static_cast<size_t>(i)];
        // Goes through a signed 32-bit value so that a negative type survives: FFFFFFFF comes back
        // as -1, not 4294967295.
        p.type = static_cast<int32_t>(getLE32(rec));
        p.point.x = bitsFloat(getLE32(rec + 4));
        p.point.y = bitsFloat(getLE32(rec + 8));
    }
    // Never more points than records held: a short blob keeps only its whole records.
    count_ = std::clamp<int64_t>(count, 0, records);
}

// ---- database ----

const rowtable::Table<kivLink>& kivLink::rowTable() {
    using St = platform::Statement;
    using L = kivLink;
    // The route is saved with its point count: both come from one read of "points".
    static const rowtable::Table<kivLink> table("kiv_link", "link_id", {
        {"from_id", [](L& l, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(l.from_->kivID())); },
         [](L& l, const St& st, int c) { l.kivFromID_ = static_cast<uint64_t>(st.columnInt64(c)); }},
        {"to_id", [](L& l, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(l.to_->kivID())); },
         [](L& l, const St& st, int c) { l.kivToID_ = static_cast<uint64_t>(st.columnInt64(c)); }},
        {"diagramm_id",
         [](L& l, St& st, int i) {
             // A live diagram's present id wins over the number read earlier, which may be out of
             // date once the diagram has been stored again; the number serves only when no diagram
             // is attached.
             auto d = l.diagramm_.lock();
             st.bindInt64(i, static_cast<int64_t>(d ? d->kivID() : l.diagrammID_));
         },
         [](L& l, const St& st, int c) { l.diagrammID_ = static_cast<uint64_t>(st.columnInt64(c)); }},
        {"link_flags", [](L& l, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(l.flags())); },
         [](L& l, const St& st, int c) { l.setFlags(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"out_port", [](L& l, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(l.port_)); },
         [](L& l, const St& st, int c) { l.setPort(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"in_port", [](L& l, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(l.outPort_)); },
         [](L& l, const St& st, int c) { l.setOutPort(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"points_count", [](L& l, St& st, int i) { st.bindInt64(i, l.count_); }, nullptr},
        {"points", [](L& l, St& st, int i) { st.bindBlob(i, l.packedPoints()); },
         [](L& l, const St& st, int c) {
             // A row without a route gives an empty one, whatever its points_count says.
             if (st.columnIsNull(c)) {
                 l.count_ = 0;
                 return;
             }
             // points_count has no reader of its own because its value is needed here, next to the
             // blob. The lookup waits until a row is read: calling rowTable() while its own static
             // table is being built would be undefined.
             static const int countColumn = kivLink::rowTable().column("points_count");
             l.unpackPoints(st.columnBlobView(c), st.columnInt64(countColumn), false);
         }},
        {"layer", [](L& l, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(l.layer_)); },
         [](L& l, const St& st, int c) { l.setLayer(static_cast<uint64_t>(st.columnInt64(c))); }},
    },
    // The column the store's index holds (core/DatabaseSchema.cpp).
    {"diagramm_id"});
    return table;
}

void kivLink::save() {
    // The table's from_id and to_id bindings use both ends without a check, so this test must come
    // first. An end with id 0 has no row to name yet; the link stays marked, and a save after its
    // ends are stored writes it.
    if (!isNeedSave_ || !from_ || !to_ || from_->kivID() == 0 || to_->kivID() == 0) return;
    auto id = linkWriter().write(*this, kivID_);
    // A failed write leaves the id and the unsaved mark as they were, so a later save tries again.
    if (!id) return;
    // Undone when the save's transaction does not commit (a row rewritten under its own id
    // keeps it).
    if (*id == kivID_) {
        SaveJournal::rememberRewrite(weak_from_this(),
                                     [](void* self) { static_cast<kivLink*>(self)->setIsNeedSave(true); });
    } else {
        // The old id is captured before it is replaced below. If a new link with id 0 got row 42
        // and the transaction fails, it returns to 0 and is not left naming a row that was never
        // committed. The weak pointer keeps the journal from prolonging the link's life.
        SaveJournal::remember([weak = weak_from_this(), oldID = kivID_] {
            if (auto self = weak.lock()) {
                self->kivID_ = oldID;
                self->setIsNeedSave(true);
            }
        });
    }
    kivID_ = *id;
    isNeedSave_ = false;
}

std::shared_ptr<kivLink> kivLink::loadFrom(platform::Statement* st, platform::RecordArena* arena) {
    // The statement must already stand on a row, since the columns are read without stepping.
    // from_ and to_ stay empty in the result: only the end ids are filled.
    if (st == nullptr) return nullptr;
    auto link = create(arena);
    link->kivID_ = static_cast<uint64_t>(st->columnInt64(rowtable::kRowIDColumn));
    rowTable().read(*link, *st);
    // create() and the setLayer call in the table's reader can both leave the link marked, so the
    // mark is dropped only after the row has been read.
    link->isNeedSave_ = false;
    link->isNeedLink_ = true;
    return link;
}

std::shared_ptr<kivLink> kivLink::loadByID(uint64_t id) {
    platform::Database* db = database();
    if (db == nullptr) return nullptr;
    auto use = selectLinkByIDStatement().use(*db);
    if (!use) {
        reportPrepareFailure(use);
        return nullptr;
    }
    use->bindInt64(1, static_cast<int64_t>(id));
    // No database, a statement that cannot be prepared and a missing row all give null; only the
    // failed preparation is reported.
    if (!use->step().isRow()) return nullptr;
    return loadFrom(&*use);
}

void kivLink::deleteLinkByID(uint64_t id) { linkWriter().deleteRow(id); }

void kivLink::deleteFromBase() {
    if (kivID_ == 0) return;
    deleteLinkByID(kivID_);
    // Cleared before linkChanged(), so the link becomes unsaved with no row of its own and a later
    // save() does not reuse the deleted id.
    kivID_ = 0;
    linkChanged();
}

// ---- keyed archive ----

void kivLink::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // The end object's present id wins; the stored number stands in for a link that was read but
    // not yet joined to its ends.
    uint64_t toID = to_ ? to_->kivID() : kivToID_;
    uint64_t fromID = from_ ? from_->kivID() : kivFromID_;
    // The stored end identifiers follow the ends that are set.
    const_cast<kivLink*>(this)->kivToID_ = toID;
    const_cast<kivLink*>(this)->kivFromID_ = fromID;
    coder.encodeInt64(linkkey::kivToID, static_cast<int64_t>(toID));
    coder.encodeInt64(linkkey::kivFromID, static_cast<int64_t>(fromID));
    coder.encodeInt64(linkkey::flags, static_cast<int64_t>(flags()));
    coder.encodeInt64(linkkey::port, static_cast<int64_t>(port_));
    coder.encodeInt64(linkkey::outPort, static_cast<int64_t>(outPort_));
    coder.encodeInt64(linkkey::count, count_);
    coder.encodeInt64(linkkey::layer, static_cast<int64_t>(layer_));
    coder.encodeData(linkkey::points, packedPoints());
}

bool kivLink::initWithCoder(platform::KeyedUnarchiver& coder) {
    // Starts from an empty link: earlier ends, diagram and row id are gone, and since the archive
    // holds no row id, the decoded link has none.
    init();
    kivToID_ = static_cast<uint64_t>(coder.decodeInt64(linkkey::kivToID));
    kivFromID_ = static_cast<uint64_t>(coder.decodeInt64(linkkey::kivFromID));
    setFlags(static_cast<uint64_t>(coder.decodeInt64(linkkey::flags)));
    port_ = static_cast<uint64_t>(coder.decodeInt64(linkkey::port));
    outPort_ = static_cast<uint64_t>(coder.decodeInt64(linkkey::outPort));
    int64_t count = coder.decodeInt64(linkkey::count);
    layer_ = static_cast<uint64_t>(coder.decodeInt64(linkkey::layer));
    unpackPoints(coder.decodeData(linkkey::points), count, true);
    // Unlike a link from loadFrom(), a decoded one stays marked unsaved, because it has no row
    // yet.
    linkChanged();
    isNeedLink_ = true;
    return true;
}
