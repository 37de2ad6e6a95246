#pragma once
// A typed record attaching an object (its owner) to another item: a work resource, a
// material resource, a location, a version diagram or a drawing layer. Every kind shares the
// generic slots below and one row in kiv_object_link; a kind names the slots it uses.
//
// Invariants:
// - A record without a row (`kivID` 0) is always written by `save`; a clean record with a
//   row is not. Only a "done" step counts as written: a failure is reported, the record stays
//   marked as needing a save and a failed insert takes no row id.
// - The back reference to the owner is weak: the owner holds its records, never the reverse.
// - A decoded record has `kivID` 0 and a temporary id until its first insert.
// - Plain setters record nothing; the kinds' named setters mark the record dirty.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Vocabulary.h"
#include "platform/foundation/archives/Coding.h"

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
}  // namespace platform

class kivObject;

class kivObjectLink : public platform::Coding, public std::enable_shared_from_this<kivObjectLink> {
public:

    kivObjectLink();
    virtual ~kivObjectLink() = default;
    kivObjectLink(const kivObjectLink&) = delete;
    kivObjectLink& operator=(const kivObjectLink&) = delete;

    // ---- construction (two phases: construct, then init) ----
    static std::shared_ptr<kivObjectLink> create();
    // A new record of the kind's class for a link type; any other type gives a plain record.
    static std::shared_ptr<kivObjectLink> objectLinkByType(int32_t linkType);
    virtual void init();
    // Copy construction for the kinds' copies: slots only; no row, no owner, dirty.
    void initWithLink(const kivObjectLink& other);

    // ---- owner ----
    std::shared_ptr<kivObject> object();
    void setObject(const std::shared_ptr<kivObject>& owner);
    uint64_t kivObjectID() const;

    // ---- overridable operations ----
    virtual void prepareToSave() {}
    // How a change of the record is marked: the flag and the owner's diagram's save set (the
    // owner writes its object links); false is the save's. An assignment also tells its owner
    // that its assignments changed.
    virtual void setIsNeedSave(bool v);
    virtual void save();
    virtual void deleteFromBase();
    std::string codingClassName() const override { return "kivObjectLink"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;
    // Makes the record classes known to the unarchiver (done once, on first construction).
    static void registerCodingClasses();

    // ---- database ----
    // A record from a row whose columns are those of the select of loadObjectLinks.
    static std::shared_ptr<kivObjectLink> loadFrom(platform::Statement* st);
    // The row's columns: their names, binds and reads (core/RowTable.h).
    static const rowtable::Table<kivObjectLink>& rowTable();
    // The owner's records, ordered by link type, subtype, consumption before production,
    // then by linked item; empty when the owner has none.
    static std::vector<std::shared_ptr<kivObjectLink>> loadObjectLinks(uint64_t objectID);
    // The records of every object stored in the diagram, in one query: grouped by owner
    // (by its id), each owner's in the order of loadObjectLinks. `visit` gets the owner's id.
    // With a usable span of the diagram's object ids, the records of every owner in the span
    // come, other diagrams' objects among them: `visit` passes over owners it does not know.
    static void loadDiagramObjectLinks(uint64_t diagramID, const rowsupport::OwnerSpan& owners,
                                       const std::function<void(uint64_t, const std::shared_ptr<kivObjectLink>&)>& visit);

    // ---- plain accessors (none records a change) ----
    bool isNeedSave() const { return isNeedSave_; }
    bool isTemporaryID() const { return isTemporaryID_; }
    uint64_t kivID() const { return kivID_; }
    void setKivID(uint64_t v) { kivID_ = v; }
    void setKivObjectID(uint64_t v) { kivObjectID_ = v; }
    int32_t linkType() const { return linkType_; }
    void setLinkType(int32_t v) { linkType_ = v; }
    uint64_t linkID() const { return linkID_; }
    void setLinkID(uint64_t v) { linkID_ = v; }
    const OptString& linkGUID() const { return linkGUID_; }
    void setLinkGUID(const OptString& v) { linkGUID_ = v; }
    uint64_t subtype() const { return subtype_; }
    void setSubtype(uint64_t v) { subtype_ = v; }
    virtual uint64_t flags() const { return flags_; }
    virtual void setFlags(uint64_t v) { flags_ = v; }
    int64_t intParm() const { return intParm_[0]; }
    void setIntParm(int64_t v) { intParm_[0] = v; }
    int64_t intParm1() const { return intParm_[1]; }
    void setIntParm1(int64_t v) { intParm_[1] = v; }
    int64_t intParm2() const { return intParm_[2]; }
    void setIntParm2(int64_t v) { intParm_[2] = v; }
    int64_t intParm3() const { return intParm_[3]; }
    void setIntParm3(int64_t v) { intParm_[3] = v; }
    int64_t intParm4() const { return intParm_[4]; }
    void setIntParm4(int64_t v) { intParm_[4] = v; }
    int64_t intParm5() const { return intParm_[5]; }
    void setIntParm5(int64_t v) { intParm_[5] = v; }
    double floatParm() const { return floatParm_[0]; }
    void setFloatParm(double v) { floatParm_[0] = v; }
    double floatParm1() const { return floatParm_[1]; }
    void setFloatParm1(double v) { floatParm_[1] = v; }
    double floatParm2() const { return floatParm_[2]; }
    void setFloatParm2(double v) { floatParm_[2] = v; }
    double floatParm3() const { return floatParm_[3]; }
    void setFloatParm3(double v) { floatParm_[3] = v; }
    double floatParm4() const { return floatParm_[4]; }
    void setFloatParm4(double v) { floatParm_[4] = v; }
    double floatParm5() const { return floatParm_[5]; }
    void setFloatParm5(double v) { floatParm_[5] = v; }
    const OptString& strParm() const { return strParm_[0]; }
    void setStrParm(const OptString& v) { strParm_[0] = v; }
    const OptString& strParm1() const { return strParm_[1]; }
    void setStrParm1(const OptString& v) { strParm_[1] = v; }
    const OptString& strParm2() const { return strParm_[2]; }
    void setStrParm2(const OptString& v) { strParm_[2] = v; }
    const OptString& strParm3() const { return strParm_[3]; }
    void setStrParm3(const OptString& v) { strParm_[3] = v; }

protected:
    // The owner's diagram learns that the owner has something to write (core/SaveSet.h).
    void noteOwner();

    uint64_t kivID_ = 0, kivObjectID_ = 0, linkID_ = 0, subtype_ = 0, flags_ = 0;
    int32_t linkType_ = 0;
    OptString linkGUID_;
    int64_t intParm_[6] = {};
    double floatParm_[6] = {};
    OptString strParm_[4];
    bool isNeedSave_ = true, isTemporaryID_ = false;
    std::weak_ptr<kivObject> object_;
};

// Creates an object link of class T through the two-phase rule.
template <class T>
std::shared_ptr<T> makeObjectLink() {
    auto l = std::make_shared<T>();
    l->init();
    return l;
}
