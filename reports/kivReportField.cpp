/*
 * Maps a column's numeric type to its key, its localised names and its field class, and saves and
 * restores the column's four settings through a keyed archive. One table, indexed by type minus
 * one, feeds both lookups, and the same range check guards each of them, so an unknown type gets a
 * fallback instead of an out-of-range read. Encoding and decoding share four key strings, so a
 * changed key would no longer match archives already written.
 */
#include "reports/kivReportField.h"

#include <array>

#include "core/Vocabulary.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/text/Localization.h"

namespace reportfield {

struct TypeEntry {
    const char* key;
    int32_t fieldClass;
};

// Indexed by field type - 1.
constexpr std::array<TypeEntry, 31> kTypes{{
    {"UID", 0},           {"ordinal_number", 0}, {"WBS", 0},
    {"indent_level", 0},  {"name", 0},           {"description", 4},
    {"object_class", 0},  {"object_type", 0},    {"drilldown", 0},
    {"parent", 3},        {"predecessors", 3},   {"successors", 3},
    {"start_date", 1},    {"end_date", 1},       {"progress", 0},
    {"plan_start_date", 1}, {"plan_end_date", 1}, {"expected_time", 2},
    {"optimistic_time", 2}, {"pessimistic_time", 2}, {"most_likely_time", 2},
    {"critical_path", 0}, {"work_resources", 5}, {"folder_name", 0},
    {"real_time", 2},     {"plan_time", 2},      {"mr_used", 6},
    {"mr_expected", 6},   {"mr_plan", 6},        {"mr_real", 6},
    {"location", 7},
}};
constexpr const char* kUndefinedKey = "undefined_field";
constexpr const char* kHeadingSuffix = " H";

constexpr const char* kTypeKey = "kivReportField-fieldType";
constexpr const char* kFormatKey = "kivReportField-format";
constexpr const char* kSkipEmptyKey = "kivReportField-isSkipRowWhenEmpty";
constexpr const char* kSkipPresentKey = "kivReportField-isSkipRowWhenPresent";

// These bounds must stay in step with the table's 31 entries, because the lookups index it with no
// further check.
bool known(int32_t type) { return type >= ReportFieldUID && type <= ReportFieldLocation; }

}  // namespace reportfield

std::string kivReportField::fieldNameForType(int32_t type, int32_t mode) {
    // Type 6 reads entry 5 and gets "description"; type 32 fails the range check and gets the
    // undefined key.
    const std::string key = reportfield::known(type) ? reportfield::kTypes[static_cast<size_t>(type - 1)].key
                                                     : reportfield::kUndefinedKey;
    if (mode == kNameKey) return key;
    // The suffix joins the key before translation, so "name" is looked up as "name H", a separate
    // entry in the localised strings.
    if (mode == kNameHeading) return platform::localized(key + reportfield::kHeadingSuffix);
    return platform::localized(key);
}

int32_t kivReportField::fieldClass(int32_t type) {
    return reportfield::known(type) ? reportfield::kTypes[static_cast<size_t>(type - 1)].fieldClass : 0;
}

void kivReportField::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt32(reportfield::kTypeKey, fieldType_);
    coder.encodeInt64(reportfield::kFormatKey, format_);
    coder.encodeBool(reportfield::kSkipEmptyKey, isSkipRowWhenEmpty_);
    coder.encodeBool(reportfield::kSkipPresentKey, isSkipRowWhenPresent_);
}

bool kivReportField::initWithCoder(platform::KeyedUnarchiver& coder) {
    // The type is stored as decoded, without a range check; one outside the table is dealt with by
    // the lookups above.
    fieldType_ = coder.decodeInt32(reportfield::kTypeKey);
    format_ = coder.decodeInt64(reportfield::kFormatKey);
    isSkipRowWhenEmpty_ = coder.decodeBool(reportfield::kSkipEmptyKey);
    isSkipRowWhenPresent_ = coder.decodeBool(reportfield::kSkipPresentKey);
    return true;
}

void kivReportField::registerCodingClass() {
    // This is the string codingClassName() returns; the two must stay equal for archived columns
    // to be matched to this class.
    platform::CodingRegistry::registerClass<kivReportField>("kivReportField", {"NSObject"});
}
