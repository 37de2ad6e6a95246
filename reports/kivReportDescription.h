#pragma once
// One report: its name, its columns left to right and how it takes in drill-downs
// (a ReportStructType). A report holds each field type at most once, since fields are
// added only through addFieldOfType, so it has at most 31 fields.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Vocabulary.h"
#include "platform/foundation/archives/Coding.h"
#include "reports/kivReportField.h"

class kivReportDescription : public platform::Coding {
public:
    using FieldList = std::vector<std::shared_ptr<kivReportField>>;

    kivReportDescription() { fields_.reserve(10); }

    std::string codingClassName() const override { return "kivReportDescription"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    // A decoded report is clean (needs no save).
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;
    static void registerCodingClass();

    // The first field of the type in list order, or none.
    std::shared_ptr<kivReportField> getFieldOfType(int32_t type) const;
    bool haveFieldOfType(int32_t type) const { return getFieldOfType(type) != nullptr; }
    // Appends a plain field of the type unless one exists; marks the report for saving.
    void addFieldOfType(int32_t type);
    // Removes the first field of the type, marking the report; nothing when there is none.
    void removeFieldOfType(int32_t type);

    const std::optional<std::string>& name() const { return name_; }
    void setName(const std::optional<std::string>& n) { name_ = n; }
    const FieldList& fields() const { return fields_; }
    FieldList& fields() { return fields_; }
    void setFields(FieldList f) { fields_ = std::move(f); }
    int32_t structType() const { return structType_; }
    void setStructType(int32_t t) { structType_ = t; }
    bool isNeedSave() const { return isNeedSave_; }
    void setIsNeedSave(bool v) { isNeedSave_ = v; }

private:
    std::optional<std::string> name_;
    FieldList fields_;
    int32_t structType_ = ReportStructPlain;
    bool isNeedSave_ = true;
};
