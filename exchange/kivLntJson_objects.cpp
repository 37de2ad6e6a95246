// The JSON forms of objects (with timings, triggers, groups, decisions and folders), of
// diagrams and of links.
//
// Reading keeps to what the model holds: option counts clamp to 2-4, progress, colour
// components and alpha to 0-1, bonuses to 0-100; a link whose end matches no object of its
// diagram is dropped, a route point that the file leaves undefined copies its neighbour, a
// diagram is taken as the drill-down of one object only (a second object naming it gets none)
// and never as a member object. Runs are read after the calendar and the assignments, so
// that their arrival does not move the file's dates; the estimates are kept as read.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/ValueRanges.h"
#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivMaterialUsage.h"
#include "exchange/LntJson.h"
#include "exchange/kivLntArchiver.h"
#include "execution/kivTiming.h"
#include "objects/kivFolder.h"
#include "objects/kivGroup.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/runtime/CutShort.h"
#include "platform/foundation/time/Clock.h"
#include "scheduling/calendars/kivCalendar.h"

namespace lntjson {

namespace objectkey {
constexpr const char* id = "id";
constexpr const char* kivType = "kiv_type";
constexpr const char* name = "name";
constexpr const char* description = "description";
constexpr const char* listOrder = "list_order";
constexpr const char* completeBonus = "complete_bonus";
constexpr const char* isCompleteBonusFixed = "is_complete_bonus_fixed";
constexpr const char* isHidden = "is_hidden";
constexpr const char* isStartDateFixed = "is_start_date_fixed";
constexpr const char* isOnCriticalPath = "is_on_critical_path";
constexpr const char* isNeedExpectedTime = "is_need_expected_time";
constexpr const char* isNeedBuffer = "is_need_buffer";
// For a group this key holds the label's rectangle, and the group's own goes under
// group_boundaries; for other kinds it is the object's rectangle.
constexpr const char* boundaries = "boundaries";
constexpr const char* timeUnit = "time_unit";
constexpr const char* expectedTime = "expected_time";
constexpr const char* optimisticTime = "optimistic_time";
constexpr const char* mostLikelyTime = "most_likely_time";
constexpr const char* pessimisticTime = "pessimistic_time";
constexpr const char* lateStartTime = "late_start_time";
constexpr const char* timing = "timing";
constexpr const char* plan = "plan";
constexpr const char* real = "real";
constexpr const char* objectTimestamp = "object_timestamp";
constexpr const char* illustrationId = "illustration_id";
constexpr const char* nameFont = "name_font";
constexpr const char* nameSize = "name_size";
constexpr const char* descriptionFont = "description_font";
constexpr const char* descriptionSize = "description_size";
constexpr const char* marksFont = "marks_font";
constexpr const char* marksSize = "marks_size";
// Written as an empty object when at least one font face or size is present; the reader looks at
// the font keys only if this one is there.
constexpr const char* skin = "skin";
// A list in the file, though the writer puts one id in it and the reader takes the first entry
// only.
constexpr const char* innerDiagrams = "inner_diagrams";
constexpr const char* color = "color";
constexpr const char* isHasColor = "is_has_color";
constexpr const char* bufferDate = "buffer_date";
constexpr const char* calendarId = "calendar_id";
constexpr const char* externalLink = "external_link";
constexpr const char* externalLinkName = "external_link_name";
constexpr const char* locationResources = "location_resources";
constexpr const char* workResources = "work_resources";
constexpr const char* materialResources = "material_resources";
// timing
constexpr const char* startDate = "start_date";
constexpr const char* endDate = "end_date";
constexpr const char* progress = "progress";
constexpr const char* outPort = "out_port";
constexpr const char* state = "state";
// trigger
constexpr const char* triggerType = "trigger_type";
// Used by date triggers only; a delay trigger uses the unit and delay keys below instead.
constexpr const char* triggerTime = "trigger_time";
constexpr const char* triggerTimeUnit = "trigger_time_unit";
constexpr const char* triggerDelayTime = "trigger_delay_time";
// group
constexpr const char* groupBoundaries = "group_boundaries";
// decision step
constexpr const char* strings = "strings";
constexpr const char* altCount = "alt_count";
// folder
constexpr const char* showTiming = "show_timing";
constexpr const char* activeTiming = "active_timing";
// diagram
constexpr const char* hasFooter = "has_footer";
// A diagram keeps its hidden-or-locked flag under this key, while other objects keep theirs under
// is_hidden.
constexpr const char* isReadonly = "is_readonly";
constexpr const char* hasSync = "has_sync";
constexpr const char* checklistStep = "checklist_step";
constexpr const char* objects = "objects";
constexpr const char* links = "links";
// link
constexpr const char* parentId = "parent_id";
constexpr const char* isIterator = "is_iterator";
constexpr const char* fromId = "from_id";
constexpr const char* toId = "to_id";
constexpr const char* activationPort = "activation_port";
constexpr const char* points = "points";
}  // namespace objectkey

namespace k = objectkey;

namespace objectjson {

// Marks an estimate nobody has entered: the writer leaves its key out, so zero remains a real
// value. The late start time does not follow this and uses 0 as its empty value.
constexpr double kUnsetEstimate = -1;
// The run states of the exchange file.
constexpr int64_t kStateNone = 0;
// The only state the reader acts on; started and ended are worked out from the dates when writing.
constexpr int64_t kStateStopped = 3;
constexpr int64_t kStateEnded = 2;
constexpr int64_t kStateStarted = 1;
constexpr uint64_t kMinOptions = 2;
constexpr uint64_t kMaxOptions = 4;
// The index is the port number, so the order must not change. Entry 0 also stands in for a port
// number above 4 when a link is written.
constexpr const char* kPortNames[] = {"default", "a", "b", "c", "d"};
constexpr const char* kWhiteSpace = " \t\r\n\v\f";

void putFlag(Json& j, const char* key, bool v) { j[key] = v; }

// A missing key leaves the object's flag as it was, so the defaults of a new object survive a
// sparse file.
void readFlag(const Json& j, const char* key, void (kivObject::*set)(bool), kivObject& obj) {
    if (auto n = number(j, key)) (obj.*set)(*n != 0);
}

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(kWhiteSpace);
    // Text of nothing but white space ends here; otherwise both searches find a character and the
    // length below cannot underflow. For " a b " the ends are 1 and 3, which gives "a b".
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(kWhiteSpace);
    return s.substr(a, b - a + 1);
}

// Seconds in one unit: work seconds of the trigger's calendar when it has one, else natural.
double triggerRatio(kivObject& obj, int32_t unit) {
    auto calendar = obj.actualCalendar();
    const double ratio = calendar ? calendar->workPeriodRatio(unit) : kivCalendar::periodRatio(unit);
    // readTrigger divides by this ratio, so zero, infinity and NaN all become 1 and the delay is
    // then taken over unscaled.
    return ratio == 0 || !std::isfinite(ratio) ? 1 : ratio;
}

// A trigger keeps its type in the option count, and the file's code is one lower. The time keys
// are written only for the type that uses them.
void writeTrigger(kivObject& obj, Json& j) {
    const int64_t type = static_cast<int64_t>(obj.altCount());
    // Type 3 is written as 2 and type 0 as -1, which readTrigger accepts as well; a type above 3
    // is written as 0.
    j[k::triggerType] = type - 1 <= 2 ? type - 1 : 0;
    if (type == TriggerTypeDate && obj.objectDate()) j[k::triggerTime] = dateText(obj.objectDate());
    if (type == TriggerTypeDelay) {
        j[k::triggerTimeUnit] = kivLntArchiver::periodCode(obj.objectPeriodType());
        // The file holds the delay in seconds whatever its unit: 2 units of 3600 seconds are
        // written as 7200.
        j[k::triggerDelayTime] =
            num(static_cast<double>(obj.objectPeriodLenght()) * triggerRatio(obj, obj.objectPeriodType()));
    }
}

// Runs after readResources, so a calendar named by the file is already on the object when the
// delay is converted.
void readTrigger(kivObject& obj, const Json& j) {
    if (auto n = number(j, k::triggerType)) {
        const int64_t code = toInt64(*n);
        // Codes -1 to 2 become types 0 to 3; a code outside that range gives type 0, which has no
        // time to read.
        obj.setAltCount(code >= -1 && code <= 2 ? static_cast<uint64_t>(code + 1) : 0);
    }
    // Taken from the object and not from the file's code, so without a type key the type the
    // object already has decides what is read.
    const int64_t type = static_cast<int64_t>(obj.altCount());
    if (type == TriggerTypeDate) {
        if (auto d = date(j, k::triggerTime)) obj.setObjectDate(d);
    }
    if (type == TriggerTypeDelay) {
        // The unit has to be set before the delay, because triggerRatio is asked for the object's
        // unit: 7200 seconds with a ratio of 3600 become a length of 2.
        if (auto n = number(j, k::triggerTimeUnit)) obj.setObjectPeriodType(kivLntArchiver::codePeriod(toInt64(*n)));
        if (auto n = number(j, k::triggerDelayTime)) {
            obj.setObjectPeriodLenght(valueranges::periodLength(*n / triggerRatio(obj, obj.objectPeriodType())));
        }
    }
}

void writeGroup(kivGroup& g, Json& j) {
    j[k::boundaries] = rectArray(g.labelRect());
    platform::Rect r = g.rect();
    // The zero extent is how the file tells the mode, as there is no key for it. A horizontal lane
    // of 800 by 100 goes out with width 0 and height 100, and readGroup recognises it by that
    // width.
    if (g.altCount() == kivGroup::ModeHorizontalLane) r.width = 0;
    if (g.altCount() == kivGroup::ModeVerticalLane) r.height = 0;
    j[k::groupBoundaries] = rectArray(r);
}

void readGroup(kivGroup& g, const Json& j) {
    // The mode follows from the rectangle as the file gives it, and is set first: the group
    // shapes a rectangle by its mode.
    const Json* a = array(j, k::groupBoundaries);
    // Without group_boundaries the group's present rectangle decides the mode and is not set again
    // below.
    const platform::Rect r = a != nullptr ? arrayRect(*a) : g.rect();
    // The width is tested first, so a rectangle with both extents 0 becomes a horizontal lane.
    const uint64_t mode = r.width == 0    ? kivGroup::ModeHorizontalLane
                          : r.height == 0 ? kivGroup::ModeVerticalLane
                                          : kivGroup::ModeBox;
    g.setAltCount(mode);
    if (a != nullptr) g.setRect(r);
    if (const Json* b = array(j, k::boundaries)) {
        const platform::Rect label = arrayRect(*b);
        // A horizontal lane's label has its sides exchanged: a file rectangle 20 wide and 100 high
        // gives label width 100 and label height 20.
        if (mode == kivGroup::ModeHorizontalLane) {
            g.setLabelWidth(label.height);
            g.setLabelHeight(label.width);
        } else {
            g.setLabelWidth(label.width);
            g.setLabelHeight(label.height);
        }
    }
}

void writeDecision(kivObject& obj, Json& j) {
    // The cap keeps the index within the four texts below, even if the object's count is higher.
    const uint64_t count = std::min<uint64_t>(obj.altCount(), kMaxOptions);
    const OptString texts[] = {obj.stringA(), obj.stringB(), obj.stringC(), obj.stringD()};
    Json a = Json::array();
    // An option without text is written as an empty string, so that the options after it keep
    // their places.
    for (uint64_t i = 0; i < count; ++i) a.push_back(texts[i].value_or(""));
    j[k::strings] = std::move(a);
    // Written as the object has it, without the cap; readDecision goes by the length of the list
    // and not by this number.
    j[k::altCount] = obj.altCount();
}

// Without a list the object keeps its count and texts, and the diagram's setup later brings the
// count into range.
void readDecision(kivObject& obj, const Json& j) {
    const Json* a = array(j, k::strings);
    if (a == nullptr) return;
    // The model holds two to four options, whatever the file's list.
    obj.setAltCount(std::clamp<uint64_t>(a->size(), kMinOptions, kMaxOptions));
    // The count and the texts are limited separately: a list of one gives two options with only
    // the first text set, and a list of six gives four options and ignores the last two entries.
    for (size_t i = 0; i < kMaxOptions && i < a->size(); ++i) {
        // An entry that is no string is passed over but still uses up its position, so the next
        // text does not move to a lower option.
        if (!(*a)[i].is_string()) continue;
        const std::string& option = (*a)[i].get_ref<const std::string&>();
        switch (i) {
            case 0: obj.setStringA(option); break;
            case 1: obj.setStringB(option); break;
            case 2: obj.setStringC(option); break;
            default: obj.setStringD(option); break;
        }
    }
}

// Compares addresses, so an allocation that refers to another object, or to none, does not count
// as this object's own.
bool ownsAllocation(kivObject& obj, const std::shared_ptr<kivAllocation>& a) {
    return a && a->object().get() == &obj;
}

}  // namespace objectjson

namespace oj = objectjson;

// ---- timings ----

Json jsonCollection(const kivTiming& t) {
    Json j = Json::object();
    // A date that is not set leaves its key out; on reading, a missing start is replaced by the
    // current time, a missing end is not.
    if (t.start()) j[k::startDate] = dateText(t.start());
    if (t.end()) j[k::endDate] = dateText(t.end());
    j[k::progress] = num(static_cast<double>(t.progress()));
    j[k::outPort] = std::max<int64_t>(t.outPort(), 0);
    // The first match wins: a stopped run is written as stopped even if it has an end, and an
    // ended one as ended although it also has a start.
    j[k::state] = t.isStopped() ? oj::kStateStopped
                  : t.end()       ? oj::kStateEnded
                  : t.start()     ? oj::kStateStarted
                                  : oj::kStateNone;
    return j;
}

// Builds a run for the object but does not attach it; readRuns sets the mode and hands it over.
std::shared_ptr<kivTiming> initWithJsonCollection(const Json& j, const std::shared_ptr<kivObject>& obj) {
    auto t = kivTiming::newTimingFor(obj);
    if (auto d = date(j, k::startDate)) t->setStartDirect(d);
    // A run that still has no start after the file's date was tried begins now.
    if (!t->start()) t->setStartDirect(platform::Clock::now());
    if (auto d = date(j, k::endDate)) t->setEndDirect(d);
    if (auto n = number(j, k::progress)) {
        // Values above 1 are taken as percentages: 45 gives 0.45, while 1 stays 1 and means
        // complete. The clamp then turns 250, read as 2.5, into 1 and a negative value into 0.
        double p = *n > 1 ? *n / 100 : *n;
        t->setProgress(toFloat(std::clamp(p, 0.0, 1.0)));
    }
    if (auto n = number(j, k::outPort)) t->setOutPort(std::max<int64_t>(toInt64(*n), 0));
    // The run count and port are not part of the file's form, so a run that has been read starts
    // with both at 0.
    t->setRunCount(0);
    t->setPort(0);
    // Codes other than stopped clear the flag; whether the run has started or ended then shows in
    // its dates.
    if (auto n = number(j, k::state)) t->setIsStopped(toInt64(*n) == oj::kStateStopped);
    return t;
}

// ---- objects ----

Json jsonCollection(kivObject& obj, kivLntArchiver& archiver) {
    const int32_t type = obj.kivType();
    Json j = Json::object();
    if (auto g = obj.kivGUID()) j[k::id] = *g;
    j[k::kivType] = std::max<int32_t>(type, 0);
    if (obj.name()) j[k::name] = *obj.name();
    if (auto d = obj.description()) j[k::description] = *d;
    if (obj.listOrder() > 0) j[k::listOrder] = obj.listOrder();
    j[k::completeBonus] = obj.completeBonus();
    oj::putFlag(j, k::isCompleteBonusFixed, obj.isCompleteBonusFixed());
    // A diagram's flag is written by diagramMembers under is_readonly instead.
    if (type != ObjectTypeDiagram) oj::putFlag(j, k::isHidden, obj.isHiddenOrLocked());
    oj::putFlag(j, k::isStartDateFixed, obj.isStartDateFixed());
    oj::putFlag(j, k::isOnCriticalPath, obj.isTOCCriticalPath());
    oj::putFlag(j, k::isNeedExpectedTime, obj.isTOCNoETWarn());
    oj::putFlag(j, k::isNeedBuffer, obj.isTOCNeedBuffer());
    if (type == ObjectTypeDiagram) {
        const platform::Rect& r = obj.rect();
        // Takes off a margin of 12 on each side: a diagram of 224 by 124 is written as 12, 12,
        // 200, 100. readRect adds the 24 back to each extent.
        j[k::boundaries] = rectArray(platform::Rect{12, 12, r.width - 24, r.height - 24});
    } else if (type != ObjectTypeGroup) {
        j[k::boundaries] = rectArray(obj.rect());
    }
    const int32_t unit = obj.timeUnitType();
    j[k::timeUnit] = kivLntArchiver::periodCode(unit);
    // An object without a time unit gets no estimates in the file, since the numbers would have no
    // measure.
    if (unit != TimeUnitNone) {
        const std::pair<const char*, double> estimates[] = {{k::expectedTime, obj.expectedTimeDirect()},
                                                            {k::optimisticTime, obj.optimisticTimeDirect()},
                                                            {k::mostLikelyTime, obj.mostLikelyTimeDirect()},
                                                            {k::pessimisticTime, obj.pessimisticTimeDirect()}};
        for (const auto& [key, value] : estimates) {
            if (value != oj::kUnsetEstimate) j[key] = num(value);
        }
        if (obj.lateStartTimeDirect() != 0) j[k::lateStartTime] = num(obj.lateStartTimeDirect());
    }
    if (obj.planTiming() || obj.realTiming()) {
        Json t = Json::object();
        if (obj.planTiming()) t[k::plan] = jsonCollection(*obj.planTiming());
        if (obj.realTiming()) t[k::real] = jsonCollection(*obj.realTiming());
        j[k::timing] = std::move(t);
    }
    j[k::objectTimestamp] = dateText(obj.objectTimestamp());
    if (obj.image()) {
        const std::string entry = archiver.addImage(obj.image());
        // An empty entry name means there is nothing to refer to, so the key is left out.
        if (!entry.empty()) j[k::illustrationId] = entry;
    }
    // Remembers whether any face or size was written, as the skin key has to accompany them.
    bool anyFont = false;
    const std::pair<const char*, const OptString*> faces[] = {{k::nameFont, &obj.nameFontFace()},
                                                             {k::descriptionFont, &obj.descriptionFontFace()},
                                                             {k::marksFont, &obj.descriptionLabelFontFace()}};
    for (const auto& [key, face] : faces) {
        if (*face) {
            j[key] = **face;
            anyFont = true;
        }
    }
    const std::pair<const char*, int64_t> sizes[] = {{k::nameSize, obj.nameFontSize()},
                                                    {k::descriptionSize, obj.descriptionFontSize()},
                                                    {k::marksSize, obj.descriptionLabelFontSize()}};
    for (const auto& [key, size] : sizes) {
        if (size != 0) {
            j[key] = size;
            anyFont = true;
        }
    }
    if (anyFont) j[k::skin] = Json::object();
    if (obj.haveDrillDown()) {
        if (auto inner = obj.drillDown()) {
            // Only the inner diagram's id goes into the object; the diagram itself is not nested
            // here.
            if (auto g = inner->kivGUID()) j[k::innerDiagrams] = Json::array({*g});
        }
    }
    // An alpha of 0 counts as having no colour, so both colour keys are left out even if the
    // components are set.
    if (obj.colorAlpha() != 0) {
        j[k::color] = colorArray(obj.colorRed(), obj.colorGreen(), obj.colorBlue(), obj.colorAlpha());
        j[k::isHasColor] = true;
    }
    if (type == ObjectTypeTimeBuffer && obj.objectDate()) j[k::bufferDate] = dateText(obj.objectDate());
    if (obj.calendarID() != 0) {
        if (auto c = obj.calendar()) {
            if (auto g = c->kivGUID()) j[k::calendarId] = *g;
        }
    }
    if (obj.linkRef()) j[k::externalLink] = *obj.linkRef();
    if (obj.linkTitle()) j[k::externalLinkName] = *obj.linkTitle();

    Json allocations = Json::array();
    auto own = obj.allocation();
    // The object may answer an allocation that refers to another object, and that one must not be
    // written as its own.
    if (oj::ownsAllocation(obj, own)) allocations.push_back(jsonCollection(*own));
    if (auto dest = obj.destinationAllocation()) allocations.push_back(jsonCollection(*dest));
    if (!allocations.empty()) j[k::locationResources] = std::move(allocations);
    if (obj.assignments()) {
        Json a = Json::array();
        for (const auto& as : *obj.assignments()) {
            // Only the object's own assignments are written, and the reader applies the same test;
            // material usages below follow the same rule.
            if (as->subtype() != kivAssignment::kOwn) continue;
            if (auto form = jsonCollection(*as)) a.push_back(std::move(*form));
        }
        // A list from which nothing was kept is left out altogether and not written empty.
        if (!a.empty()) j[k::workResources] = std::move(a);
    }
    if (obj.materialUsagesDirect()) {
        Json a = Json::array();
        for (const auto& u : *obj.materialUsagesDirect()) {
            if (u->subtype() != kivMaterialUsage::kOwn) continue;
            if (auto form = jsonCollection(*u)) a.push_back(std::move(*form));
        }
        if (!a.empty()) j[k::materialResources] = std::move(a);
    }

    // The fields of a single kind come last. For a group this is also where boundaries is filled,
    // as the common part above skipped it.
    switch (type) {
        case ObjectTypeTrigger: oj::writeTrigger(obj, j); break;
        case ObjectTypeGroup:
            if (auto* g = dynamic_cast<kivGroup*>(&obj)) oj::writeGroup(*g, j);
            break;
        case ObjectTypeDecisionPoint: oj::writeDecision(obj, j); break;
        case ObjectTypeFolder:
            if (auto* f = dynamic_cast<kivFolder*>(&obj)) {
                oj::putFlag(j, k::showTiming, f->isShowTiming());
                oj::putFlag(j, k::activeTiming, f->isUseTiming());
            }
            break;
        default: break;
    }
    return j;
}

namespace objectjson {

// Identity, texts, list order, bonus and the analysis marks.
void readIdentity(kivObject& obj, const Json& j, int32_t type) {
    if (const std::string* id = text(j, k::id)) obj.setKivGUID(*id);
    // An empty name or description in the file does not clear what the object has.
    if (const std::string* s = nonEmptyText(j, k::name)) obj.setName(*s);
    if (const std::string* s = nonEmptyText(j, k::description)) obj.setDescription(*s);
    if (auto n = number(j, k::listOrder)) obj.setListOrderDirect(std::max<int64_t>(toInt64(*n), 0));
    // A bonus is a share of 100, as the editor keeps it.
    if (auto n = number(j, k::completeBonus)) obj.setCompleteBonusDirect(std::clamp<int64_t>(toInt64(*n), 0, 100));
    readFlag(j, k::isCompleteBonusFixed, &kivObject::setIsCompleteBonusFixed, obj);
    // For a diagram the flag comes from is_readonly, read in the diagram's own setup.
    if (type != ObjectTypeDiagram) readFlag(j, k::isHidden, &kivObject::setIsHiddenOrLocked, obj);
    readFlag(j, k::isStartDateFixed, &kivObject::setIsStartDateFixed, obj);
    readFlag(j, k::isOnCriticalPath, &kivObject::setIsTOCCriticalPath, obj);
    readFlag(j, k::isNeedExpectedTime, &kivObject::setIsTOCNoETWarn, obj);
    readFlag(j, k::isNeedBuffer, &kivObject::setIsTOCNeedBuffer, obj);
}

// The boundaries: a diagram's size with its margin, an object's rectangle on the grid (a
// group's follows its members).
void readRect(kivObject& obj, const Json& j, int32_t type) {
    // A group's boundaries are its label here, so taking them as its rectangle would be wrong;
    // readGroup reads both.
    if (type == ObjectTypeGroup) return;
    platform::Rect r = obj.rect();
    if (const Json* a = array(j, k::boundaries)) r = arrayRect(*a);
    if (type == ObjectTypeDiagram) {
        // The file's origin is dropped and the margin put back: 12, 12, 200, 100 becomes 0, 0,
        // 224, 124. The lower limit keeps a file extent below -24 from giving a negative size.
        r = platform::Rect{0, 0, std::max(0.0, r.width + 24), std::max(0.0, r.height + 24)};
    } else {
        r = kivObject::fitRectToGird(r);
    }
    obj.setRect(r);
}

// The estimates in the object's own measure, as the file has them.
using Estimates = std::array<double, 5>;

// Reads the estimates and answers them as read: whatever the calendar and assignments read
// later would convert, they are put back at the end.
Estimates readEstimates(kivObject& obj, const Json& j) {
    if (auto n = number(j, k::timeUnit)) obj.setTimeUnitType(kivLntArchiver::codePeriod(toInt64(*n)));
    using EstimateSetter = void (kivObject::*)(double);
    const std::pair<const char*, EstimateSetter> estimateKeys[] = {
        {k::expectedTime, &kivObject::setExpectedTimeDirect},
        {k::optimisticTime, &kivObject::setOptimisticTimeDirect},
        {k::mostLikelyTime, &kivObject::setMostLikelyTimeDirect},
        {k::pessimisticTime, &kivObject::setPessimisticTimeDirect},
        {k::lateStartTime, &kivObject::setLateStartTimeDirect}};
    // An estimate missing from the file keeps the object's present value, which then goes into the
    // answer like the others.
    for (const auto& [key, set] : estimateKeys) {
        if (auto n = number(j, key)) (obj.*set)(*n);
    }
    // restoreEstimates picks these values by index, so both places must keep the same order.
    return {obj.expectedTimeDirect(), obj.optimisticTimeDirect(), obj.mostLikelyTimeDirect(),
            obj.pessimisticTimeDirect(), obj.lateStartTimeDirect()};
}

void restoreEstimates(kivObject& obj, const Estimates& e) {
    obj.setExpectedTimeDirect(e[0]);
    obj.setOptimisticTimeDirect(e[1]);
    obj.setMostLikelyTimeDirect(e[2]);
    obj.setPessimisticTimeDirect(e[3]);
    obj.setLateStartTimeDirect(e[4]);
}

// The illustration, the external link, the fonts and the colour.
void readLook(kivObject& obj, const Json& j, kivLntArchiver& archiver) {
    if (const std::string* s = text(j, k::illustrationId)) obj.setImage(archiver.getImage(*s));
    if (const std::string* s = nonEmptyText(j, k::externalLink)) {
        // A link of white space alone passes the test for empty text, so it is trimmed and tested
        // again.
        std::string link = trimmed(*s);
        if (!link.empty()) obj.setLinkRefDirect(link);
    }
    if (const std::string* s = nonEmptyText(j, k::externalLinkName)) obj.setLinkTitleDirect(*s);

    // The font keys lie beside skin and not inside it; skin only says that they count.
    if (object(j, k::skin) != nullptr) {
        if (const std::string* s = nonEmptyText(j, k::nameFont)) obj.setNameFontFace(*s);
        if (auto n = number(j, k::nameSize)) obj.setNameFontSize(toInt64(*n));
        if (const std::string* s = nonEmptyText(j, k::descriptionFont)) obj.setDescriptionFontFace(*s);
        if (auto n = number(j, k::descriptionSize)) obj.setDescriptionFontSize(toInt64(*n));
        if (const std::string* s = nonEmptyText(j, k::marksFont)) obj.setDescriptionLabelFontFace(*s);
        if (auto n = number(j, k::marksSize)) obj.setDescriptionLabelFontSize(toInt64(*n));
    }

    if (const Json* c = member(j, k::color)) {
        // Starts from the object's present colour, and readColor changes these copies before they
        // are all set back.
        double red = obj.colorRed(), green = obj.colorGreen(), blue = obj.colorBlue(), alpha = obj.colorAlpha();
        readColor(*c, red, green, blue, alpha);
        obj.setColorRed(red);
        obj.setColorGreen(green);
        obj.setColorBlue(blue);
        obj.setColorAlpha(alpha);
    }
    // Only an explicit false removes the colour; a missing key or another type leaves it. The test
    // has to follow the colour above, whose alpha would otherwise undo the 0.
    if (const Json* c = member(j, k::isHasColor); c != nullptr && c->is_boolean() && !c->get<bool>()) {
        obj.setColorAlpha(0);
    }
}

// The first inner diagram becomes the drill-down. A diagram belongs to one object: a second
// one naming it gets no drill-down.
void readDrillDown(const std::shared_ptr<kivObject>& self, const Json& j, kivLntArchiver& archiver, int32_t type) {
    const Json* inner = array(j, k::innerDiagrams);
    if (inner == nullptr || inner->empty() || !inner->front().is_string()) return;
    auto d = archiver.diagByGUID(inner->front().get<std::string>());
    // The parent set below is what makes the diagram taken: the next object that names it fails
    // this test. A kind that cannot drill down leaves the diagram free for another object.
    if (d && !d->parent() && kivObject::kivTypeCanDrillDown(type)) {
        d->setParent(self);
        self->setDrillDown(d);
        self->reassignChilds();
    }
}

// The calendar, the own assignments and material usages, the location and (for a process
// moving material) the destination.
void readResources(const std::shared_ptr<kivObject>& self, const Json& j, kivLntArchiver& archiver, int32_t type) {
    kivObject& obj = *self;
    if (const std::string* g = text(j, k::calendarId)) {
        if (auto c = archiver.calendarByGUID(*g)) obj.setCalendar(c);
    }
    if (const Json* list = array(j, k::workResources)) {
        for (const Json& e : *list) {
            // An entry that is not an object is skipped without giving up the rest of the list.
            if (!e.is_object()) continue;
            auto a = assignmentWithJsonCollection(e, archiver);
            if (a->subtype() == kivAssignment::kOwn) obj.addAssignment(a);
        }
    }
    if (const Json* list = array(j, k::materialResources)) {
        for (const Json& e : *list) {
            if (!e.is_object()) continue;
            auto u = materialUsageWithJsonCollection(e, archiver);
            if (u->subtype() == kivMaterialUsage::kOwn) obj.addMaterialUsage(u);
        }
    }
    const Json* list = array(j, k::locationResources);
    if (list == nullptr || list->empty()) return;
    if ((*list)[0].is_object()) {
        auto a = allocationWithJsonCollection((*list)[0], archiver);
        if (a->subtype() == kivAllocation::kAllocation) {
            // The back reference must be set, as ownsAllocation looks at it when the object is
            // written again.
            a->setObject(self);
            obj.setAllocation(a);
        }
    }
    // The destination is known by its place as the second entry, and only a logistics process has
    // one. Its subtype is set here whatever the entry says.
    if (type == ObjectTypeLogisticsProcess && list->size() >= 2 && (*list)[1].is_object()) {
        auto a = allocationWithJsonCollection((*list)[1], archiver);
        a->setObject(self);
        a->setSubtype(kivAllocation::kDestination);
        obj.setDestinationAllocation(a);
    }
}

// The plan and real runs.
void readRuns(const std::shared_ptr<kivObject>& self, const Json& j) {
    const Json* t = object(j, k::timing);
    if (t == nullptr) return;
    if (const Json* p = object(*t, k::plan)) {
        auto timing = initWithJsonCollection(*p, self);
        // The same reader builds plan and real runs, so the mode is what tells them apart and is
        // set before the object receives the run.
        timing->setMode(kivTiming::kPlan);
        self->setPlanTiming(timing);
    }
    if (const Json* r = object(*t, k::real)) {
        auto timing = initWithJsonCollection(*r, self);
        timing->setMode(kivTiming::kReal);
        self->setRealTiming(timing);
    }
}

// What only one kind keeps.
void readKindFields(kivObject& obj, const Json& j, int32_t type) {
    switch (type) {
        case ObjectTypeTrigger: readTrigger(obj, j); break;
        case ObjectTypeGroup:
            if (auto* g = dynamic_cast<kivGroup*>(&obj)) readGroup(*g, j);
            break;
        case ObjectTypeDecisionPoint: readDecision(obj, j); break;
        case ObjectTypeFolder:
            if (auto* f = dynamic_cast<kivFolder*>(&obj)) {
                if (auto n = number(j, k::showTiming)) f->setIsShowTiming(*n != 0);
            }
            break;
        default: break;
    }
}

}  // namespace objectjson

// Fills an object that already exists; it must be held by a shared pointer, since its allocations,
// runs and drill-down refer back to it through one. The order of the steps below matters.
void setupFromJsonCollection(kivObject& obj, const Json& j, kivLntArchiver& archiver) {
    auto self = obj.shared_from_this();
    const int32_t type = obj.kivType();
    // For a diagram this also clears the owner. readDrillDown sets the parent later, so running
    // this setup on a diagram already claimed would cut it loose.
    obj.setParent(nullptr);
    // Marks the object as loading until the last line, so the flag covers every setter in between.
    obj.setIsLoadingInProcess(true);

    oj::readIdentity(obj, j, type);
    oj::readRect(obj, j, type);
    const oj::Estimates estimates = oj::readEstimates(obj, j);
    oj::readLook(obj, j, archiver);
    if (type == ObjectTypeTimeBuffer) {
        if (auto d = date(j, k::bufferDate)) obj.setObjectDate(d);
    }
    oj::readDrillDown(self, j, archiver, type);
    oj::readResources(self, j, archiver, type);
    // The runs come after the calendar and the assignments: set earlier, the calendar's
    // arrival would move the file's dates to its working time.
    oj::readRuns(self, j);
    // Must follow readResources, because a trigger's delay is converted with the object's
    // calendar.
    oj::readKindFields(obj, j, type);

    // Only now are the steps that might convert the estimates over; restoring them earlier would
    // leave them open to change.
    oj::restoreEstimates(obj, estimates);
    // Set after the readers above, so that none of them can replace the file's timestamp.
    if (auto d = date(j, k::objectTimestamp)) obj.setObjectTimestamp(d);

    obj.setImageRectValue(platform::Rect{});
    obj.setLinkRectValue(platform::Rect{});
    obj.setImageScale(0);
    obj.setIsAssignmentsChanghed(false);
    obj.setIsTemporaryID(true);
    obj.setIsTransientObject(true);
    obj.setIsNeedSave(true);
    obj.setIsLoadingInProcess(false);
}

// Answers null for an entry that gives no object, and readListElement then leaves it out of the
// list.
std::shared_ptr<kivObject> objectFromJsonCollection(const Json& j, kivLntArchiver& archiver) {
    int32_t type = ObjectTypeCommonProcess;
    if (const Json* v = member(j, k::kivType); v != nullptr && v->is_number()) {
        const float f = toFloat(v->get<double>());
        // The limits are checked before the cast, as converting a number outside the integer's
        // range is undefined: 3.7 gives 3, -5 gives 0, and 1e9 or more gives -1, which is refused
        // below.
        type = f <= 0 ? 0 : f >= 1e9f ? -1 : static_cast<int32_t>(f);
    }
    // A diagram is no member of another diagram: only drill-downs hold diagrams.
    if (type == ObjectTypeDiagram || type < 0) return nullptr;
    auto obj = kivObject::kivObjectByType(type);
    if (!obj) return nullptr;
    setupFromJsonCollection(*obj, j, archiver);
    return obj;
}

// ---- links ----

Json jsonCollection(const kivLink& link, const OptString& diagramGUID) {
    Json j = Json::object();
    j[k::id] = link.kivID();
    if (diagramGUID) j[k::parentId] = *diagramGUID;
    oj::putFlag(j, k::isOnCriticalPath, link.isTOCCriticalPath());
    oj::putFlag(j, k::isNeedBuffer, link.isTOCNeedBuffer());
    oj::putFlag(j, k::isIterator, link.forsedLink());
    // An end that is missing or has no id leaves its key out. On reading, a link without both ids
    // is dropped by the diagram's setup.
    if (link.from()) {
        if (auto g = link.from()->kivGUID()) j[k::fromId] = *g;
    }
    if (link.to()) {
        if (auto g = link.to()->kivGUID()) j[k::toId] = *g;
    }
    j[k::activationPort] = oj::kPortNames[link.port() <= 4 ? link.port() : 0];
    Json points = Json::array();
    for (int64_t i = 0; i < link.count(); ++i) {
        const platform::Point& p = link.points()[i].point;
        // Takes the diagram's margin of 12 off each coordinate, so the point 112, 62 is written as
        // 100, 50. The point types are not written, because the reader works them out from the
        // positions.
        points.push_back(Json::array({num(p.x - 12), num(p.y - 12)}));
    }
    j[k::points] = std::move(points);
    return j;
}

// Only the ids of the ends are stored here. The objects may not be in a diagram yet, so the
// diagram's setup finds them later.
std::shared_ptr<kivLink> linkWithJsonCollection(const Json& j) {
    auto link = kivLink::create();
    if (const std::string* s = text(j, k::fromId)) link->setFromGUID(*s);
    if (const std::string* s = text(j, k::toId)) link->setToGUID(*s);
    if (auto n = number(j, k::isOnCriticalPath)) link->setIsTOCCriticalPath(*n != 0);
    if (auto n = number(j, k::isNeedBuffer)) link->setIsTOCNeedBuffer(*n != 0);
    if (auto n = number(j, k::isIterator)) link->setForsedLink(*n != 0);
    if (const std::string* s = text(j, k::activationPort)) {
        // Starts at 1, so "default" or an unknown name leaves the port a new link has.
        for (uint64_t p = 1; p <= 4; ++p) {
            if (*s == oj::kPortNames[p]) link->setPort(p);
        }
    }
    if (const Json* points = array(j, k::points); points != nullptr && !points->empty()) {
        const int64_t n = static_cast<int64_t>(points->size());
        // The room and the count come first, and only then is the pointer to the points fetched,
        // so that it refers to the final storage.
        link->confirmCapacity(n);
        link->setCount(n);
        kivLinkPoint* p = link->points();
        for (int64_t i = 0; i < n; ++i) {
            const Json& pair = (*points)[static_cast<size_t>(i)];
            // A point the file leaves undefined copies its neighbour (the origin for the first).
            platform::Point at = i > 0 ? p[i - 1].point : platform::Point{12, 12};
            if (pair.is_array()) {
                if (pair.size() > 0) {
                    // The margin is added before the value is put on the grid. A coordinate that
                    // is missing or no number keeps the neighbour's: after a first point at y 62,
                    // the entry [200] gives x from 212 and y 62.
                    if (auto x = number(&pair[0])) at.x = kivObject::toGird(toFloat(*x) + 12.0f);
                }
                if (pair.size() > 1) {
                    if (auto y = number(&pair[1])) at.y = kivObject::toGird(toFloat(*y) + 12.0f);
                }
            }
            p[i].type = 0;
            p[i].point = at;
            if (i == 0) {
                p[i].type = LinkPointStart;
                continue;
            }
            // The first point has no segment before it, so its direction waits for the second
            // point: the same x means it leaves vertically, otherwise horizontally.
            if (i == 1) p[0].type |= at.x == p[0].point.x ? LinkPointVertical : LinkPointHorizontal;
            // The flag is the direction across the segment that arrives. With points 112,62 then
            // 212,62 then 212,112 the first is horizontal, the second vertical as its x changed,
            // and the third horizontal as its x did not.
            p[i].type |= at.x != p[i - 1].point.x ? LinkPointVertical : LinkPointHorizontal;
        }
        p[0].type |= LinkPointStart;
        // Flags are added and not replaced, so a link with a single point carries both the start
        // and the end mark.
        p[n - 1].type |= LinkPointEnd;
    }
    link->setIsNeedSave(true);
    link->setIsNeedLink(true);
    return link;
}

// ---- diagrams ----

Json diagramMembers(kivDiagramm& diagram, kivLntArchiver& archiver) {
    Json j = jsonCollection(static_cast<kivObject&>(diagram), archiver);
    oj::putFlag(j, k::hasFooter, diagram.isFlagA());
    oj::putFlag(j, k::isReadonly, diagram.isHiddenOrLocked());
    oj::putFlag(j, k::hasSync, diagram.isSyncPlan());
    j[k::checklistStep] = diagram.checklistNumber();
    // The lists are left as null places for the caller to fill, which allows the members to be had
    // without building every record. The objects key is there even for an empty diagram.
    j[k::objects] = nullptr;
    // Looks at all links and not just those of the active layer, so the list filled in later may
    // turn out empty.
    if (!diagram.kivLinks().empty()) j[k::links] = nullptr;
    return j;
}

// Hands over one record at a time, either the objects or the links, so the caller decides whether
// to collect them.
void forEachListed(kivDiagramm& diagram, bool objects, kivLntArchiver& archiver, const std::function<void(const Json&)>& each) {
    // With layers only the members of the active one are passed on; without layers all of them
    // are.
    const bool layered = diagram.kivLayers().has_value();
    const int64_t active = diagram.activeLayer();
    if (objects) {
        for (const auto& o : diagram.kivObjects()) {
            if (layered && !o->isInLayer(active)) continue;
            each(jsonCollection(*o, archiver));
        }
        return;
    }
    const OptString guid = diagram.kivGUID();
    for (const auto& l : diagram.kivLinks()) {
        if (layered && static_cast<int64_t>(l->layer()) != active) continue;
        each(jsonCollection(*l, guid));
    }
}

Json jsonCollection(kivDiagramm& diagram, kivLntArchiver& archiver) {
    Json j = diagramMembers(diagram, archiver);
    for (const char* list : {k::objects, k::links}) {
        // A diagram without links has no links key, and none is added here.
        if (!j.contains(list)) continue;
        Json records = Json::array();
        // Comparing the pointers is enough, because the loop variable is a copy of one of these
        // two constants and not text from elsewhere.
        forEachListed(diagram, list == k::objects, archiver, [&](const Json& r) { records.push_back(r); });
        j[list] = std::move(records);
    }
    return j;
}

// Collects one list entry for the diagram's setup. The caller must have created the list that the
// entry belongs to, as it is used here without a test.
void readListElement(const Json& e, kivLntArchiver& archiver, DiagramRecords& records, bool isObject) {
    if (cutshort::isCut() || !e.is_object()) return;  // a cut import drops the tree
    if (isObject) {
        if (auto o = objectFromJsonCollection(e, archiver)) records.objects->push_back(std::move(o));
    } else {
        records.links->push_back(linkWithJsonCollection(e));
    }
}

void setupFromJsonCollection(kivDiagramm& diagram, const Json& j, DiagramRecords& records, kivLntArchiver& archiver) {
    setupFromJsonCollection(static_cast<kivObject&>(diagram), j, archiver);
    // The common setup has just cleared the loading flag at its end, so it is set again while the
    // members are added.
    diagram.setIsLoadingInProcess(true);
    // Follows the common setup, so for a diagram this value stands whatever is_need_buffer said.
    diagram.setIsTOCNeedBuffer(true);
    if (auto n = number(j, k::hasFooter)) diagram.setIsFlagA(*n != 0);
    if (auto n = number(j, k::isReadonly)) diagram.setIsHiddenOrLocked(*n != 0);
    if (auto n = number(j, k::hasSync)) diagram.setIsSyncPlan(*n != 0);
    if (auto n = number(j, k::checklistStep)) diagram.setChecklistNumber(std::max<int64_t>(toInt64(*n), 0));

    // Without a list the diagram keeps its present objects; with one, even an empty one, they are
    // replaced. Objects must come before links, whose ends are looked up among them.
    if (records.objects) {
        diagram.setKivObjects({});
        for (const auto& o : *records.objects) {
            if (cutshort::isCut()) break;  // the import drops the tree
            diagram.addObject(o, true);
        }
        // Lets go of the records once the diagram has its objects, so the list is not held while
        // the links are read.
        records.objects.reset();
    }
    if (records.links) {
        diagram.setKivLinks({});
        for (const auto& link : *records.links) {
            if (cutshort::isCut()) break;
            // A link whose end matches no object of this diagram is dropped.
            if (!link->fromGUID() || !link->toGUID() || !diagram.objectByGUID(*link->fromGUID()) ||
                !diagram.objectByGUID(*link->toGUID())) {
                continue;
            }
            diagram.addLink(link);
            diagram.relinkLinkByGUID(link);
            // Both ids were found above, but the link must also have received both objects; if
            // either is missing it is taken out again.
            if (!link->from() || !link->to()) diagram.deleteLink(link);
        }
        records.links.reset();
    }
    // The loop walks a copy, so a change to the diagram's own list during layout or reassignment
    // cannot disturb it.
    const kivDiagramm::ObjectList members = diagram.kivObjects().toVector();
    for (const auto& o : members) {
        if (o->kivType() == ObjectTypeGroup && o->assignments() && !o->assignments()->empty()) {
            // The group is laid out before its hierarchy is reassigned. Only groups with
            // assignments need this step.
            if (auto* g = dynamic_cast<kivGroup*>(o.get())) g->layoutGroup();
            o->hierarchyReassign();
        } else if (o->kivType() == ObjectTypeDecisionPoint) {
            // Catches decisions whose file had no list of texts, since readDecision leaves their
            // count alone: 0 becomes 2 and 7 becomes 4.
            o->setAltCount(std::clamp<uint64_t>(o->altCount(), oj::kMinOptions, oj::kMaxOptions));
        }
    }
    diagram.setIsLoadingInProcess(false);
    diagram.setIsNeedSave(true);
    // The archiver enters the diagrams of the tree into the cache once all are read.
}

}  // namespace lntjson
