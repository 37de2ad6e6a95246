// The object's keyed archive.
//
// A decoded object is transient, carries a temporary id and needs a save: it is never
// written until its new place clears the transient flag. Nothing is recorded while it is
// being filled (isLoadingInProcess).
#include <limits>
#include <mutex>

#include "core/ValueRanges.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "core/kivObjectLink.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/Format.h"

namespace {

// Writes an object into a keyed archive and fills one from it. Both directions share the constants
// of the key namespace, so values are found by key and need not be read in the order they were
// written. encodeFields writes the plain fields, then lets the timings, drill-down, assignments
// and material usages write themselves. initWithCoder settles the type code first, reads the
// fields, and takes the drill-down after the other parts. registerCodingClasses supplies the
// factories that decoding creates objects with.
constexpr const char* kTypeNotOfClass = "a record of class %@ carries the type %li, which is none of its class";
constexpr const char* kTypeCorrected = "a record of class %@ carried the type %li; read as type %li";

namespace key {
// These texts are the stored format, odd spellings such as objectPeriodLenght included. A constant
// can be renamed, but changing its text makes initWithCoder miss that value in existing archives.
constexpr const char* kivID = "kivObject-kivID";
constexpr const char* kivType = "kivObject-kivType";
constexpr const char* kivGUID = "kivObject-kivGUID";
constexpr const char* kivRefGUID = "kivObject-kivRefGUID";
constexpr const char* name = "kivObject-name";
constexpr const char* description = "kivObject-description";
constexpr const char* flags = "kivObject-flags";
constexpr const char* completeBonus = "kivObject-completeBonus";
constexpr const char* altCount = "kivObject-altCount";
constexpr const char* stringA = "kivObject-stringA";
constexpr const char* stringB = "kivObject-stringB";
constexpr const char* stringC = "kivObject-stringC";
constexpr const char* stringD = "kivObject-stringD";
constexpr const char* objectDate = "kivObject-objectDate";
constexpr const char* objectPeriodType = "kivObject-objectPeriodType";
constexpr const char* objectPeriodLenght = "kivObject-objectPeriodLenght";
constexpr const char* rect = "kivObject-rect";
constexpr const char* gR = "kivObject-gR";
constexpr const char* gH = "kivObject-gH";
constexpr const char* layers = "kivObject-layers";
constexpr const char* timeUnitType = "kivObject-timeUnitType";
constexpr const char* expectedTime = "kivObject-expectedTime";
constexpr const char* optimisticTime = "kivObject-optimisticTime";
constexpr const char* pessimisticTime = "kivObject-pessimisticTime";
constexpr const char* mostLikelyTime = "kivObject-mostLikelyTime";
constexpr const char* lateStartTime = "kivObject-lateStartTime";
constexpr const char* calendarID = "kivObject-calendarID";
constexpr const char* calendarEventID = "kivObject-calendarEventID";
constexpr const char* linkTitle = "kivObject-linkTitle";
constexpr const char* linkRef = "kivObject-linkRef";
constexpr const char* numberParm1 = "kivObject-numberParm1";
constexpr const char* numberParm2 = "kivObject-numberParm2";
constexpr const char* colorRed = "kivObject-colorRed";
constexpr const char* colorGreen = "kivObject-colorGreen";
constexpr const char* colorBlue = "kivObject-colorBlue";
constexpr const char* colorAlpha = "kivObject-colorAlpha";
constexpr const char* listOrder = "kivObject-listOrder";
constexpr const char* nameFontFace = "kivObject-nameFontFace";
constexpr const char* nameFontSize = "kivObject-nameFontSize";
constexpr const char* descriptionFontFace = "kivObject-descriptionFontFace";
constexpr const char* descriptionFontSize = "kivObject-descriptionFontSize";
constexpr const char* descriptionLabelFontFace = "kivObject-descriptionLabelFontFace";
constexpr const char* descriptionLabelFontSize = "kivObject-descriptionLabelFontSize";
constexpr const char* queuePriority = "kivObject-queuePriority";
constexpr const char* flowMode = "kivObject-flowMode";
constexpr const char* timingTimestamp = "kivObject-timingTimestamp";
constexpr const char* parmTimestamp = "kivObject-parmTimestamp";
constexpr const char* geometryTimestamp = "kivObject-geometryTimestamp";
constexpr const char* objectTimestamp = "kivObject-objectTimestamp";
constexpr const char* drillDown = "kivObject-drillDown";
constexpr const char* image = "kivObject-image";
}  // namespace key

// Writes an absent date as an empty value, so the key is present either way. An absent image, by
// contrast, leaves its key out.
void encodeOptDate(platform::KeyedArchiver& coder, const char* k, const OptDate& d) {
    if (d) {
        coder.encodeDate(k, *d);
    } else {
        coder.encodeValue(k, platform::ArchiveValue());
    }
}

}  // namespace

// Can be called repeatedly: later calls return at once, and a thread arriving during the first one
// waits until registration is complete. The link classes register inside the same call.
void kivObject::registerCodingClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The braces list the ancestors from the nearest up, so kivDiagramm below names kivObject
        // before NSObject. The factories use make_shared because decoding calls shared_from_this,
        // which throws on an object no shared_ptr owns.
        platform::CodingRegistry::registerClass("kivObject", {"NSObject"},
                                                [] { return std::make_shared<kivObject>(); });
        platform::CodingRegistry::registerClass("kivDiagramm", {"kivObject", "NSObject"},
                                                [] { return std::make_shared<kivDiagramm>(); });
        kivLink::registerCodingClasses();
        kivObjectLink::registerCodingClasses();
    });
}

void kivObject::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // The GUID and the type-specific slots are taken as the object answers them, which may
    // form and keep a value.
    const_cast<kivObject*>(this)->encodeFields(coder);
}

void kivObject::encodeFields(platform::KeyedArchiver& coder) {
    // Unsigned ids and masks travel as signed 64-bit values and are cast back in initWithCoder. No
    // bit is lost: a value with all bits set goes out as -1 and returns with all bits set.
    coder.encodeInt64(key::kivID, static_cast<int64_t>(kivID_));
    coder.encodeInt64(key::kivType, kivType_);
    coder.encodeOptionalString(key::kivGUID, kivGUID());
    coder.encodeOptionalString(key::kivRefGUID, kivRefGUID());
    coder.encodeOptionalString(key::name, name_);
    coder.encodeOptionalString(key::description, description_);
    coder.encodeInt64(key::flags, static_cast<int64_t>(flags()));
    coder.encodeInt64(key::completeBonus, completeBonus_);
    coder.encodeInt64(key::altCount, static_cast<int64_t>(altCount()));
    coder.encodeOptionalString(key::stringA, stringA());
    coder.encodeOptionalString(key::stringB, stringB());
    coder.encodeOptionalString(key::stringC, stringC());
    coder.encodeOptionalString(key::stringD, stringD());
    encodeOptDate(coder, key::objectDate, objectDate());
    coder.encodeInt64(key::objectPeriodType, objectPeriodType_);
    coder.encodeFloat(key::objectPeriodLenght, objectPeriodLenght_);
    coder.encodeRect(key::rect, rect_);
    coder.encodeFloat(key::gR, gR_);
    coder.encodeFloat(key::gH, gH_);
    // The full 64 bits matter here: layerBit(31) is 0xFFFFFFFF80000000, which goes out as
    // -2147483648 and returns as the same mask. Without the high word, addToLayer(31) would no
    // longer see the layer as already set.
    coder.encodeInt64(key::layers, static_cast<int64_t>(layers_));
    coder.encodeInt64(key::timeUnitType, timeUnitType_);
    coder.encodeDouble(key::expectedTime, expectedTime_);
    coder.encodeDouble(key::optimisticTime, optimisticTime_);
    coder.encodeDouble(key::pessimisticTime, pessimisticTime_);
    coder.encodeDouble(key::mostLikelyTime, mostLikelyTime_);
    coder.encodeDouble(key::lateStartTime, lateStartTime_);
    coder.encodeInt64(key::calendarID, static_cast<int64_t>(calendarID_));
    coder.encodeOptionalString(key::calendarEventID, calendarEventID());
    coder.encodeOptionalString(key::linkTitle, linkTitle());
    coder.encodeOptionalString(key::linkRef, linkRef());
    coder.encodeDouble(key::numberParm1, numberParm1_);
    coder.encodeDouble(key::numberParm2, numberParm2_);
    coder.encodeDouble(key::colorRed, colorRed_);
    coder.encodeDouble(key::colorGreen, colorGreen_);
    coder.encodeDouble(key::colorBlue, colorBlue_);
    coder.encodeDouble(key::colorAlpha, colorAlpha_);
    coder.encodeInt64(key::listOrder, listOrder_);
    coder.encodeOptionalString(key::nameFontFace, nameFontFace());
    coder.encodeInt64(key::nameFontSize, nameFontSize_);
    coder.encodeOptionalString(key::descriptionFontFace, descriptionFontFace());
    coder.encodeInt64(key::descriptionFontSize, descriptionFontSize_);
    coder.encodeOptionalString(key::descriptionLabelFontFace, descriptionLabelFontFace());
    coder.encodeInt64(key::descriptionLabelFontSize, descriptionLabelFontSize_);
    coder.encodeInt64(key::queuePriority, queuePriority_);
    coder.encodeInt64(key::flowMode, flowMode_);
    encodeOptDate(coder, key::timingTimestamp, timingTimestamp());
    encodeOptDate(coder, key::parmTimestamp, parmTimestamp());
    encodeOptDate(coder, key::geometryTimestamp, geometryTimestamp());
    encodeOptDate(coder, key::objectTimestamp, objectTimestamp_);
    encodeTimingsWithCoder(coder);
    encodeDrillDownWithCoder(coder);
    if (image_) coder.encodeData(key::image, image_->pngData());
    encodeAssignmentsWithCoder(coder);
    encodeMaterialUsagesWithCoder(coder);
}

// Writes the diagram only if it is in memory. One known just by drillDownID_ is neither loaded
// here nor has its id archived, so a caller who wants the contents included must call drillDown()
// beforehand.
void kivObject::encodeDrillDownWithCoder(platform::KeyedArchiver& coder) {
    if (haveDrillDown() && drillDown_) coder.encodeObject(key::drillDown, drillDown_);
}

// The object must already be owned by a shared_ptr, since the drill-down and the material usages
// call shared_from_this. A refused type does not stop the decoding: the remaining fields are still
// read and the result is false, so check it before using the object.
bool kivObject::initWithCoder(platform::KeyedUnarchiver& coder) {
    // A decoded diagram starts without an owner. mayTakeDecoded relies on this to tell a diagram
    // nobody has taken from one another object holds.
    parent_.reset();
    isLoadingInProcess_ = true;

    // The class says what the record is: a type code of another class is corrected where the
    // class has one code, and refuses the archive where the class has several. Code elsewhere
    // takes the type for the class (a diagram's change goes to no diagram above it).
    const int64_t type = coder.decodeInt64(key::kivType);
    // Checked before narrowing, because the cast would wrap: 4294967297 would become 1 and could
    // pass for a real code. A value out of range is offered as ObjectTypeVarious, while the
    // comparison and messages below keep the full value.
    const bool inRange = type >= std::numeric_limits<int32_t>::min() && type <= std::numeric_limits<int32_t>::max();
    const auto fitting = kivTypeForClass(inRange ? static_cast<int32_t>(type) : ObjectTypeVarious, *this);
    if (!fitting) {
        coder.failWithError(platform::format(kTypeNotOfClass, codingClassName(), type));
    } else if (*fitting != type) {
        // The record stays readable. If the class has the single code 5 and the record carries 9,
        // fitting is 5, the warning names 9 and 5, and kivType_ becomes 5.
        platform::log::warning(platform::format(kTypeCorrected, codingClassName(), type, static_cast<int64_t>(*fitting)));
    }
    kivType_ = fitting.value_or(ObjectTypeObject);
    kivID_ = static_cast<uint64_t>(coder.decodeInt64(key::kivID));
    setKivGUID(coder.decodeOptionalString(key::kivGUID));
    setKivRefGUID(coder.decodeOptionalString(key::kivRefGUID));
    setName(coder.decodeOptionalString(key::name));
    setDescription(coder.decodeOptionalString(key::description));

    decodeTimingsWithCoder(coder);

    setFlags(static_cast<uint64_t>(coder.decodeInt64(key::flags)));
    // Stored straight into the field, so the change is announced by the call below, once timings,
    // flags and bonus are all in place.
    completeBonus_ = coder.decodeInt64(key::completeBonus);
    completionInputChanged();
    altCount_ = static_cast<uint64_t>(coder.decodeInt64(key::altCount));
    setStringA(coder.decodeOptionalString(key::stringA));
    setStringB(coder.decodeOptionalString(key::stringB));
    setStringC(coder.decodeOptionalString(key::stringC));
    setStringD(coder.decodeOptionalString(key::stringD));
    // Dates and periods within what the arithmetic they feed can take (ValueRanges.h).
    setObjectDate(valueranges::date(coder.decodeDate(key::objectDate)));
    objectPeriodType_ = valueranges::periodUnit(coder.decodeInt64(key::objectPeriodType));
    objectPeriodLenght_ = valueranges::periodLength(coder.decodeFloat(key::objectPeriodLenght));
    rect_ = coder.decodeRect(key::rect);
    gR_ = coder.decodeFloat(key::gR);
    gH_ = coder.decodeFloat(key::gH);
    setLayers(static_cast<uint64_t>(coder.decodeInt64(key::layers)));
    timeUnitType_ = static_cast<int32_t>(coder.decodeInt64(key::timeUnitType));
    expectedTime_ = coder.decodeDouble(key::expectedTime);
    optimisticTime_ = coder.decodeDouble(key::optimisticTime);
    pessimisticTime_ = coder.decodeDouble(key::pessimisticTime);
    mostLikelyTime_ = coder.decodeDouble(key::mostLikelyTime);
    lateStartTime_ = coder.decodeDouble(key::lateStartTime);
    calendarID_ = static_cast<uint64_t>(coder.decodeInt64(key::calendarID));
    setCalendarEventID(coder.decodeOptionalString(key::calendarEventID));
    setLinkTitle(coder.decodeOptionalString(key::linkTitle));
    setLinkRef(coder.decodeOptionalString(key::linkRef));
    numberParm1_ = coder.decodeDouble(key::numberParm1);
    numberParm2_ = coder.decodeDouble(key::numberParm2);
    colorRed_ = coder.decodeDouble(key::colorRed);
    colorGreen_ = coder.decodeDouble(key::colorGreen);
    colorBlue_ = coder.decodeDouble(key::colorBlue);
    colorAlpha_ = coder.decodeDouble(key::colorAlpha);
    listOrder_ = coder.decodeInt64(key::listOrder);
    nameFontSize_ = coder.decodeInt64(key::nameFontSize);
    descriptionFontSize_ = coder.decodeInt64(key::descriptionFontSize);
    descriptionLabelFontSize_ = coder.decodeInt64(key::descriptionLabelFontSize);
    queuePriority_ = coder.decodeInt64(key::queuePriority);
    flowMode_ = static_cast<int32_t>(coder.decodeInt64(key::flowMode));
    setNameFontFace(coder.decodeOptionalString(key::nameFontFace));
    setDescriptionFontFace(coder.decodeOptionalString(key::descriptionFontFace));
    setDescriptionLabelFontFace(coder.decodeOptionalString(key::descriptionLabelFontFace));
    setTimingTimestamp(coder.decodeDate(key::timingTimestamp));
    setParmTimestamp(coder.decodeDate(key::parmTimestamp));
    setGeometryTimestamp(coder.decodeDate(key::geometryTimestamp));
    objectTimestamp_ = coder.decodeDate(key::objectTimestamp);

    image_.reset();
    // Without the key image_ stays empty. Data that fromPNG cannot read has the same result: the
    // object simply has no image, and this branch reports no failure.
    if (coder.containsValueForKey(key::image)) {
        if (auto img = platform::Image::fromPNG(coder.decodeData(key::image))) {
            image_ = std::make_shared<platform::Image>(*img);
        }
    }

    decodeAssignmentsWithCoder(coder);
    decodeMaterialUsagesWithCoder(coder);
    decodeDrillDownWithCoder(coder);

    // These values have no key above. Resetting them keeps an object that is filled a second time
    // from holding on to results of its former contents, such as a calendar found for an earlier
    // calendarID_.
    setImageRectValue(platform::Rect{});
    setLinkRectValue(platform::Rect{});
    setImageScale(0);
    isAssignmentsChanghed_ = false;
    isActualCalendarValid_ = false;
    actualCalendar_.reset();

    // The id read above stays in kivID_ but counts as temporary. While this mark is set,
    // drillDown() returns only a diagram already in memory and loads none by id.
    isTemporaryID_ = true;
    isTransientObject_ = true;
    isLoadingInProcess_ = false;
    isNeedSave_ = true;
    return !coder.failed();
}

// Reads parent_ directly, since parent() could load an object by id. The reference is weak, so an
// owner that no longer exists counts as none. The same object may take its diagram again.
bool kivObject::mayTakeDecoded(const kivDiagramm& d) const {
    const auto owner = static_cast<const kivObject&>(d).parent_.lock();
    return !owner || owner.get() == this;
}

void kivObject::decodeDrillDownWithCoder(platform::KeyedUnarchiver& coder) { takeDecodedDrillDown(coder); }

// True means nothing was refused: the archive held no diagram, or this object took it. False means
// another living object owns the diagram, and drillDown_ is then left as it was.
bool kivObject::takeDecodedDrillDown(platform::KeyedUnarchiver& coder) {
    auto d = coder.decodeObjectOf<kivDiagramm>(key::drillDown);
    if (!d) return true;
    // Taken by another object of the archive (a damaged or hostile one names a diagram from
    // many places): every walk would meet it once for each path to it.
    if (!mayTakeDecoded(*d)) return false;
    // Claiming the diagram here is what makes mayTakeDecoded refuse the next object that names it.
    d->setParent(shared_from_this());
    drillDown_ = d;
    reassignChilds();
    return true;
}

void kivObject::setIsTransientObject(bool v) {
    isTransientObject_ = v;
    if (drillDown_) drillDown_->setIsTransientObject(v);
}

// An absent text and an empty one are treated alike. With an empty name and the description
// "Draft" the result is "Draft"; with neither, it is built from the WBS text and the type's
// description.
std::string kivObject::safeName() {
    if (name_ && !name_->empty()) return *name_;
    if (description_ && !description_->empty()) return *description_;
    return platform::format("%@: %@", WBSWithRoot(nullptr), kivTypeDescription(kivType_));
}

// The levels below are cleared before the pointer to them is dropped. A drillDownID_ already
// filled stays, so a saved diagram can be loaded again; deleteDrillDown is what forgets it. Do not
// call this from a destructor, where shared_from_this throws.
void kivObject::clearWeakLinks() {
    clearFocusObject(shared_from_this());
    removeFromTaskQueue();
    if (drillDown_) drillDown_->clearWeakLinks();
    setDrillDown(nullptr);
}
