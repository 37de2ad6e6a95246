// The text of one report cell: the value of a field type for an object, shaped by the
// field's format bits. An absent value (none) leaves the cell empty and is what the skip
// rules test; an empty text is a present value.
#include <cmath>

#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivWorkResource.h"
#include "execution/kivTiming.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "reports/kivReportCurator.h"

namespace reportvalues {

// Turns one object and one field type into the text of a cell. field picks the source by type;
// dates, durations, references, assignments, material amounts and locations go on to a string
// method of their own, which reads the field's format. That number is mostly a set of bits, but
// timeString takes it as a unit. Lists collect the items that have text and give none when nothing
// is left, so the skip rules see an empty list as absent.
constexpr const char* kYes = "Yes";
constexpr const char* kUndefined = "[undefined]";
constexpr const char* kUnknownShort = "[?]";
constexpr const char* kListSeparator = ", ";
constexpr const char* kLineSeparator = "\n";
constexpr const char* kTwoLocations = "%@ → %@";

using Value = kivReportCurator::Value;

// The text of a non-empty name, else none.
Value nonEmpty(const OptString& s) { return s && !s->empty() ? s : std::nullopt; }

// A resource's or location's name as the short-names bit asks for it.
template <class Record>
std::string recordName(const std::shared_ptr<Record>& record, int64_t format) {
    // Falls back from the short name, if asked for, to the full name and then to a marker, so a
    // missing record or empty names still give visible text.
    const bool shortNames = (format & ReportFormatShortNames) != 0;
    if (shortNames && record) {
        if (auto s = nonEmpty(record->shortName())) return *s;
    }
    if (record) {
        if (auto n = nonEmpty(record->name())) return *n;
    }
    return shortNames ? kUnknownShort : platform::localized(kUndefined);
}

Value joinValues(const std::vector<std::string>& items, int64_t format) {
    if (items.empty()) return std::nullopt;
    const char* separator = (format & ReportFormatOnePerLine) ? kLineSeparator : kListSeparator;
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += separator;
        out += items[i];
    }
    return out;
}

// The first bit found wins, so long beats medium when both are set. Without a bit the style is
// short, so format 0 gives a short date and, by timePartStyle, a short time.
platform::DateStyle datePartStyle(int64_t format) {
    if (format & ReportFormatDateLong) return platform::DateStyle::Long;
    if (format & ReportFormatDateMedium) return platform::DateStyle::Medium;
    if (format & ReportFormatDateNone) return platform::DateStyle::None;
    return platform::DateStyle::Short;
}

platform::DateStyle timePartStyle(int64_t format) {
    if (format & ReportFormatTimeLong) return platform::DateStyle::Long;
    if (format & ReportFormatTimeMedium) return platform::DateStyle::Medium;
    if (format & ReportFormatTimeNone) return platform::DateStyle::None;
    return platform::DateStyle::Short;
}

// A ratio that a division may use: a unit without a length counts as seconds.
double safeRatio(int32_t unit) {
    // Zero, negative, infinite and NaN ratios all become 1, so callers do not divide by zero; NaN
    // fails the r > 0 test.
    const double r = kivObject::periodRatio(unit);
    return r > 0 && std::isfinite(r) ? r : 1.0;
}

std::string periodText(double value, int32_t unit) {
    return kivObject::stringForPeriod(static_cast<float>(value), unit);
}

}  // namespace reportvalues

kivReportCurator::Value kivReportCurator::field(const kivReportField& field, const std::shared_ptr<kivObject>& obj,
                                                int64_t indentLevel) {
    using namespace reportvalues;
    if (!obj) return std::nullopt;
    const int64_t format = field.format();
    switch (field.fieldType()) {
        case ReportFieldUID: return platform::format("%li", static_cast<int64_t>(obj->kivID()));
        case ReportFieldOrdinalNumber: return platform::format("%li", obj->listOrder());
        case ReportFieldWBS: return obj->WBSWithRoot(diagramm_);
        case ReportFieldIndentLevel: return platform::format("%li", indentLevel);
        case ReportFieldName: return obj->name();
        case ReportFieldDescription: return obj->description();
        case ReportFieldObjectClass:
            return kivObject::kivTypeSectionDescription(kivObject::kivTypeSection(obj->kivType()));
        case ReportFieldObjectType: return kivObject::kivTypeDescription(obj->kivType());
        // A "no" is an absent value, not a text, so the skip rules can select rows by this field.
        // The critical path field works the same way.
        case ReportFieldDrillDown: return obj->haveDrillDown() ? Value(platform::localized(kYes)) : std::nullopt;
        case ReportFieldParent: {
            auto d = obj->diagramm();
            auto parent = d ? d->parent() : nullptr;
            return parent ? objectIdString(parent, format) : std::nullopt;
        }
        case ReportFieldPredecessors:
        case ReportFieldSuccessors: {
            auto d = obj->diagramm();
            if (!d) return std::nullopt;
            const bool before = field.fieldType() == ReportFieldPredecessors;
            std::vector<std::string> items;
            // Predecessors are the far ends of links leading to the object, successors those of
            // links starting from it. With links A to B and B to C, B lists A and C respectively.
            // A link without a far end adds nothing.
            for (const auto& link : before ? d->linksTo(obj.get()) : d->linksFrom(obj.get())) {
                auto other = before ? link->from() : link->to();
                if (auto text = other ? objectIdString(other, format) : std::nullopt) items.push_back(*text);
            }
            if (items.empty()) return std::nullopt;
            std::string out;
            // References are joined with a comma whatever the format says; ReportFormatOnePerLine
            // counts only in joinValues.
            for (size_t i = 0; i < items.size(); ++i) out += (i ? kListSeparator : "") + items[i];
            return out;
        }
        case ReportFieldStartDate:
        case ReportFieldEndDate: {
            const auto& t = obj->realTiming();
            if (!t) return std::nullopt;
            return dateString(field.fieldType() == ReportFieldStartDate ? t->start() : t->end(), format);
        }
        case ReportFieldProgress: {
            const auto& t = obj->realTiming();
            if (!t) return std::nullopt;
            // The stored fraction becomes a whole percentage without its sign: 0.456 gives 45.6,
            // printed as 46.
            return platform::format("%.0f", static_cast<double>(t->progress()) * 100.0);
        }
        case ReportFieldPlanStartDate:
        case ReportFieldPlanEndDate: {
            const auto& t = obj->planTiming();
            if (!t) return std::nullopt;
            return dateString(field.fieldType() == ReportFieldPlanStartDate ? t->start() : t->end(), format);
        }
        case ReportFieldExpectedTime:
            // -1 marks an estimate that is not set; 0 is a value and is printed. The test reads
            // the stored number, since conversion to units could hide the -1. The next three
            // estimates follow the same rule.
            if (obj->expectedTime() == -1) return std::nullopt;
            return timeString(obj->expectedTimeInUnits(), obj->timeUnitType(), format);
        case ReportFieldOptimisticTime:
            if (obj->optimisticTime() == -1) return std::nullopt;
            return timeString(obj->optimisticTimeInUnits(), obj->timeUnitType(), format);
        case ReportFieldPessimisticTime:
            if (obj->pessimisticTime() == -1) return std::nullopt;
            return timeString(obj->pessimisticTimeInUnits(), obj->timeUnitType(), format);
        case ReportFieldMostLikelyTime:
            if (obj->mostLikelyTime() == -1) return std::nullopt;
            return timeString(obj->mostLikelyTimeInUnits(), obj->timeUnitType(), format);
        case ReportFieldCriticalPath:
            return obj->isTOCCriticalPath() ? Value(platform::localized(kYes)) : std::nullopt;
        case ReportFieldWorkResources: {
            std::vector<std::string> items;
            if (const auto& list = obj->assignments()) {
                for (const auto& a : *list)
                    if (auto text = assignmentString(*a, format)) items.push_back(*text);
            }
            return joinValues(items, format);
        }
        case ReportFieldFolderName: return obj->folderName();
        case ReportFieldRealTime:
        case ReportFieldPlanTime: {
            const auto& t = field.fieldType() == ReportFieldRealTime ? obj->realTiming() : obj->planTiming();
            if (!t || !t->start() || !t->end()) return std::nullopt;
            const int32_t unit = obj->timeUnitType();
            double v = t->timingInterval();
            // The interval is in seconds but timeString expects the given unit: 7200 in a unit of
            // 3600 seconds becomes 2. Without a unit the seconds go on unchanged, as timeString
            // reads TimeUnitNone.
            if (unit != TimeUnitNone) v /= safeRatio(unit);
            return timeString(v, unit, format);
        }
        case ReportFieldMaterialUsed:
        case ReportFieldMaterialExpected:
        case ReportFieldMaterialPlan:
        case ReportFieldMaterialReal: {
            std::vector<std::string> items;
            if (const auto& list = obj->materialUsages()) {
                for (const auto& u : *list) {
                    // With a search material set, usages of other materials are left out; if
                    // nothing remains the value is none, and a field that skips empty rows drops
                    // the row.
                    if (searchMtResource_ && u->resource() != searchMtResource_) continue;
                    if (auto text = materialString(*u, format, field.fieldType())) items.push_back(*text);
                }
            }
            return joinValues(items, format);
        }
        case ReportFieldLocation: {
            auto first = obj->allocation();
            if (!first) return std::nullopt;
            auto text = allcationString(*first, format);
            // With a destination the cell reads like "A → B"; without one the first location
            // stands alone.
            if (const auto& second = obj->destinationAllocation()) {
                if (auto other = allcationString(*second, format); text && other)
                    return platform::format(kTwoLocations, *text, *other);
            }
            return text;
        }
        default: return std::nullopt;
    }
}

kivReportCurator::Value kivReportCurator::dateString(const OptDate& date, int64_t format) {
    if (!date) return std::nullopt;
    const auto dateStyle = reportvalues::datePartStyle(format);
    const auto timeStyle = reportvalues::timePartStyle(format);
    // With both parts switched off the text is empty but present, so a skip-when-empty rule keeps
    // the row, unlike for a missing date.
    if (dateStyle == platform::DateStyle::None && timeStyle == platform::DateStyle::None) return std::string();
    // The formatter is a member shared by the date cells, so both styles are set before each use;
    // otherwise a cell would take the styles of an earlier one.
    dateFormatter_.setDateStyle(dateStyle);
    dateFormatter_.setTimeStyle(timeStyle);
    return dateFormatter_.format(*date);
}

// format is a unit here, not bits: 0 keeps the value's own unit, -1 picks the best fitting one,
// and other numbers name the target unit. value is in units, or in seconds when units is
// TimeUnitNone.
kivReportCurator::Value kivReportCurator::timeString(double value, int32_t units, int64_t format) {
    using reportvalues::periodText;
    using reportvalues::safeRatio;
    if (units != TimeUnitNone && format == 0) return periodText(value, units);
    if (format == 0 || format == -1) {
        // The best fit is chosen from seconds: 48 in a unit of 3600 is 172800, shown as 2 if a
        // unit of 86400 is picked. Format 0 gets here only without a unit, when value already is
        // in seconds.
        const double seconds = format == -1 && units != TimeUnitNone ? value * safeRatio(units) : value;
        const int32_t best = kivObject::bestFitUnitsForInterval(seconds);
        return periodText(seconds / safeRatio(best), best);
    }
    if (format == units) return periodText(value, units);
    // Converts by way of seconds: 3 in a unit of 86400 is 259200, which in a unit of 3600 gives
    // 72.
    const double seconds = units != TimeUnitNone ? value * safeRatio(units) : value;
    const int32_t unit = static_cast<int32_t>(format);
    return periodText(seconds / safeRatio(unit), unit);
}

kivReportCurator::Value kivReportCurator::objectIdString(const std::shared_ptr<kivObject>& obj, int64_t format) {
    if (!obj) return std::nullopt;
    // WBS wins if both bits are set; with neither, the object's ID is printed.
    if (format & ReportFormatRefWBS) return obj->WBSWithRoot(diagramm_);
    if (format & ReportFormatRefListOrder) return platform::format("%li", obj->listOrder());
    return platform::format("%li", static_cast<int64_t>(obj->kivID()));
}

kivReportCurator::Value kivReportCurator::assignmentString(kivAssignment& assignment, int64_t format) {
    std::string text = reportvalues::recordName(assignment.resource(), format);
    std::string letter;
    // CalendarAddSum gets no letter. An empty letter also tells the units step below to put a
    // space before the percentage.
    if ((format & ReportFormatAddMode) && assignment.addMode() != CalendarAddSum) {
        switch (assignment.addMode()) {
            case CalendarAddExclusive: letter = "@"; break;
            case CalendarAddMultiply: letter = "*"; break;
            default: letter = "+"; break;
        }
        text = platform::format("%@ %@", text, letter);
    }
    // Full time is not printed. Crane at 50 with CalendarAddMultiply goes from "Crane *" to "Crane
    // *50%"; without a letter it becomes "Crane 50%".
    if ((format & ReportFormatUnits) && assignment.units() != kivAssignment::kFullTime) {
        text = platform::format(letter.empty() ? "%@ %.0f%%" : "%@%.0f%%", text, assignment.units());
    }
    return text;
}

kivReportCurator::Value kivReportCurator::materialString(kivMaterialUsage& usage, int64_t format, int32_t fieldType) {
    std::string amount;
    switch (fieldType) {
        case ReportFieldMaterialUsed: amount = usage.objectAmountString(); break;
        case ReportFieldMaterialExpected: amount = usage.amountString(); break;
        case ReportFieldMaterialPlan: amount = usage.amountPlanString(); break;
        case ReportFieldMaterialReal: amount = usage.amountRealString(); break;
        default: return std::nullopt;
    }
    // Unlike in recordName, the short-names bit drops the name altogether and leaves the bare
    // amount.
    if (format & ReportFormatShortNames) return amount;
    auto resource = usage.resource();
    std::string name;
    if (resource) {
        // The short name comes first even though the bit is not set; the key is the last resort
        // for a material whose names are both empty.
        if (auto s = reportvalues::nonEmpty(resource->shortName())) name = *s;
        else if (auto n = reportvalues::nonEmpty(resource->name())) name = *n;
        else name = resource->key().value_or("");
    }
    return platform::format("%@: %@", name, amount);
}

kivReportCurator::Value kivReportCurator::allcationString(kivAllocation& allocation, int64_t format) {
    std::string text = reportvalues::recordName(allocation.location(), format);
    // The bit that adds a percentage to an assignment adds the location's role letters here, in
    // square brackets after the name.
    if (format & ReportFormatUnits)
        text = platform::format("%@ [%@]", text, kivLocation::locationRolesLetters(allocation.locationRoles()));
    return text;
}
