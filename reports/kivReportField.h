#pragma once
// One column of a report: what it shows (a ReportFieldType, 1 to 31), its display options
// (ReportFormatBit values, read per field class) and its two skip rules. A value is absent
// when the cell operation yields none; an empty text counts as present.
#include <cstdint>
#include <string>

#include "platform/foundation/archives/Coding.h"

class kivReportField : public platform::Coding {
public:
    // Forms of a column's name (`fieldNameForType`'s mode); any other number is the display name.
    static constexpr int32_t kNameKey = 0;      // the key (the XML element name)
    static constexpr int32_t kNameDisplay = 1;  // the localised display name
    static constexpr int32_t kNameHeading = 2;  // the localised heading (the key plus " H")
    // The column's name in one of those forms. Types outside 1 to 31 have the key "undefined_field".
    static std::string fieldNameForType(int32_t type, int32_t mode);
    static std::string fieldNameForType(int32_t type) { return fieldNameForType(type, kNameDisplay); }
    std::string fieldName() const { return fieldNameForType(fieldType_); }
    // The field class 0 to 7 that says how `format` is read; 0 below 6 and above 31.
    static int32_t fieldClass(int32_t type);

    std::string codingClassName() const override { return "kivReportField"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;
    static void registerCodingClass();

    int32_t fieldType() const { return fieldType_; }
    void setFieldType(int32_t t) { fieldType_ = t; }
    int64_t format() const { return format_; }
    void setFormat(int64_t f) { format_ = f; }
    bool isSkipRowWhenEmpty() const { return isSkipRowWhenEmpty_; }
    void setIsSkipRowWhenEmpty(bool v) { isSkipRowWhenEmpty_ = v; }
    bool isSkipRowWhenPresent() const { return isSkipRowWhenPresent_; }
    void setIsSkipRowWhenPresent(bool v) { isSkipRowWhenPresent_ = v; }

private:
    int32_t fieldType_ = 0;
    int64_t format_ = 0;
    bool isSkipRowWhenEmpty_ = false;
    bool isSkipRowWhenPresent_ = false;
};
