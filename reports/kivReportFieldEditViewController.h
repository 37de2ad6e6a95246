#pragma once
// The field format editor: one report column's two skip rules and its format value, whose
// rows depend on the field class (kivReportField::fieldClass):
//   0 no format section; 1 time and date style segments (bits 16/32/64 and 1/2/4);
//   2 the time unit, the whole value 0..6; 3 the identifier type (bits 1, 2);
//   4 "Don't merge" (bit 1); 5 four switches (bits 1, 2, 4, 128); 6 two (1, 128); 7 two (1, 4).
// Class 0 shows the skip section alone (section 0); the others put the format section first.
// Every change is written into the field at once; there is no cancel.
#include <memory>

#include "platform/ui/tables/TableViewController.h"
#include "reports/kivReportField.h"

namespace platform::ui {
class Switch;
class SegmentedControl;
}  // namespace platform::ui

inline constexpr const char* ReportSwitchCellIdentifier = "CellIdentifierSetSwitch";
inline constexpr const char* ReportDateStyleCellIdentifier = "CellIdentifierFDateStyle";
inline constexpr const char* ReportTimeStyleCellIdentifier = "CellIdentifierFTimeStyle";
inline constexpr const char* ReportUnitCellIdentifier = "CellIdentifierFTTimeStyle";

class kivReportFieldEditViewController : public platform::ui::TableViewController {
public:
    static constexpr int kSegmentTag = 3, kSwitchTag = 4;

    // initWithField: none without a field.
    static std::shared_ptr<kivReportFieldEditViewController> initWithField(std::shared_ptr<kivReportField> field);
    explicit kivReportFieldEditViewController(std::shared_ptr<kivReportField> field);

    const std::shared_ptr<kivReportField>& field() const { return field_; }
    int32_t fieldClass() const;
    long skipSection() const { return fieldClass() != 0 ? 1 : 0; }

    // The segment that shows a format, and the format a segment makes of it.
    static long dateStyleSegment(int64_t format);
    static long timeStyleSegment(int64_t format);
    static long idTypeSegment(int64_t format);
    static int64_t withDateStyle(int64_t format, long segment);
    static int64_t withTimeStyle(int64_t format, long segment);
    static int64_t withIdType(int64_t format, long segment);
    static int64_t withBit(int64_t format, int64_t bit, bool on);

    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForFooter(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<platform::ui::TableViewCell> switchCell(platform::ui::TableView& tableView, const std::string& title,
                                                            bool on, std::function<void(bool)> changed);
    std::shared_ptr<platform::ui::TableViewCell> segmentCell(platform::ui::TableView& tableView, const char* identifier,
                                                             const std::string& title, const std::vector<std::string>& choices,
                                                             long selected, std::function<void(long)> changed);
    std::shared_ptr<platform::ui::TableViewCell> formatCell(platform::ui::TableView& tableView, long row);
    void setFormatBit(int64_t bit, bool on) { field_->setFormat(withBit(field_->format(), bit, on)); }

    std::shared_ptr<kivReportField> field_;
};
