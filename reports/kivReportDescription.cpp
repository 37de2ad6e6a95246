/*
 * Writes a report to a keyed archive, reads it back, and edits its column list by field type. The
 * save flag stays out of the archive: decoding clears it, and adding or removing a field sets it.
 * Both edits search by type first, so a call that changes nothing leaves the flag as it was.
 */
#include "reports/kivReportDescription.h"

#include <algorithm>

#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"

namespace reportdescription {
// Encoding and decoding share these keys; changing one makes values in existing archives
// unreadable under it.
constexpr const char* kNameKey = "kivReportDescription-name";
constexpr const char* kFieldsKey = "kivReportDescription-fields";
constexpr const char* kStructTypeKey = "kivReportDescription-structType";
}  // namespace reportdescription

void kivReportDescription::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeOptionalString(reportdescription::kNameKey, name_);
    coder.encodeObjects(reportdescription::kFieldsKey, fields_);
    coder.encodeInt32(reportdescription::kStructTypeKey, structType_);
}

bool kivReportDescription::initWithCoder(platform::KeyedUnarchiver& coder) {
    name_ = coder.decodeOptionalString(reportdescription::kNameKey);
    // A missing field list decodes as an empty one, so such a report still loads.
    fields_ = coder.decodeObjects<kivReportField>(reportdescription::kFieldsKey).value_or(FieldList{});
    structType_ = coder.decodeInt32(reportdescription::kStructTypeKey);
    isNeedSave_ = false;
    return true;
}

void kivReportDescription::registerCodingClass() {
    platform::CodingRegistry::registerClass<kivReportDescription>("kivReportDescription", {"NSObject"});
}

std::shared_ptr<kivReportField> kivReportDescription::getFieldOfType(int32_t type) const {
    auto it = std::find_if(fields_.begin(), fields_.end(), [type](const auto& f) { return f->fieldType() == type; });
    return it == fields_.end() ? nullptr : *it;
}

void kivReportDescription::addFieldOfType(int32_t type) {
    // Adding a type already present returns early, which keeps types unique here.
    if (haveFieldOfType(type)) return;
    auto field = std::make_shared<kivReportField>();
    field->setFieldType(type);
    fields_.push_back(std::move(field));
    setIsNeedSave(true);
}

void kivReportDescription::removeFieldOfType(int32_t type) {
    auto it = std::find_if(fields_.begin(), fields_.end(), [type](const auto& f) { return f->fieldType() == type; });
    if (it == fields_.end()) return;
    fields_.erase(it);
    setIsNeedSave(true);
}
