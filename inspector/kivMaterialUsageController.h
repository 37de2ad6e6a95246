#pragma once
// The material-usage page: one usage of an object (its material, consumption or production, a
// fixed amount or a rate per period, the three-point estimate with its reserve, the share of
// each further iteration, and once the object has run or been planned the real and planned
// amounts). Pushed by the Project page for an own usage, with the card's edit permission.
//
// Rules:
// - Every change goes through the usage's own setters at once (they clamp the estimates,
//   recompute the expected amount and mark the owner's materials changed) and is announced
//   to the host with objectChangedWithDelay(1.0). There is no save and no cancel.
// - Without edit permission nothing is stored: the controls and the amount fields are
//   disabled, and an edit that still reaches the page is ignored.
// - Section 1 exists with rows only while the object has a current real or planned timing;
//   then section 2 has no header and no units row. Row kinds of section 2 come from one list
//   (exAmountRows), which the counts, cells, heights and taps all read.
// - The amount fields are made once and moved into whichever cell shows their row.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "management/kivMaterialResourcesListController.h"
#include "navigation/kivUnitsController.h"
#include "platform/foundation/time/NumberFormatter.h"
#include "platform/graphics/Color.h"
#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/text/TextField.h"

class kivCardDelegate;
class kivMaterialUsage;
namespace platform {
class Timer;
}
namespace platform::ui {
class Label;
class PopoverController;
}  // namespace platform::ui

class kivMaterialUsageController : public platform::ui::TableViewController,
                                   public kivMaterialResourcesSelectionDelegate,
                                   public kivUnitsDelegate,
                                   public platform::ui::TextFieldDelegate {
public:
    // Row kinds of section 2 (exAmountRowTypeFor:).
    enum RowKind : int32_t {
        kExpected = 0,
        kUnits = 1,
        kAmountMode = 2,
        kPeriod = 3,
        kLowerEstimate = 4,
        kMostLikely = 5,
        kUpperEstimate = 6,
        kReserve = 7,
        kIterationShare = 8,
    };
    // Rows of section 1 (while the object has timings).
    enum TimingRow : int32_t { kRealAmount = 100, kPlanAmount = 101, kTimingUnits = 102 };
    static constexpr int kFieldTag = 7;
    static constexpr int kSegmentsTag = 3;
    static constexpr int kBadgeTag = 67;
    static constexpr int kNameTag = 68;
    static constexpr int kKeyTag = 69;
    // A rate starts in hours.
    static constexpr int32_t kRatePeriod = 3;
    static constexpr double kOpenListDelay = 0.2;

    // The badge colour of a usage's sign colour type: blue past the buffer's warning line, red
    // past its alert line; none (the badge's own) otherwise.
    static std::optional<platform::gfx::Color> badgeColor(int32_t signColorType);

    // initWithUsage:delegate:isCanEdit:
    kivMaterialUsageController(std::shared_ptr<kivMaterialUsage> usage, std::weak_ptr<kivCardDelegate> host,
                               bool isCanEdit);
    ~kivMaterialUsageController() override;

    const std::shared_ptr<kivMaterialUsage>& mtUsage() const { return mtUsage_; }
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    bool isCanEdit() const { return isCanEdit_; }
    bool isSwiped() const { return isSwiped_; }
    const platform::NumberFormatter& numberFormatter() const { return numberFormatter_; }

    // The usage's object has a current real or planned timing.
    bool isHaveTimings() const;
    // The rows of section 1 and the kinds of section 2, top to bottom.
    std::vector<int32_t> timingRows() const;
    std::vector<int32_t> exAmountRows() const;
    int32_t exAmountRowTypeFor(long row) const;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void openResourcesList();

    long numberOfSections(platform::ui::TableView& tableView) override { return 3; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    // ---- edits ----
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    void usageModeChanged(long segment);
    void exAmountModeChanged(long segment);
    void unitsChanged(long segment);
    void selectedMaterialResource(const std::shared_ptr<kivMaterialResource>& resource) override;
    void updateAmountsFields();

    // ---- the units picker's owner (share of iteration) ----
    int64_t units() override;
    void setUnits(int64_t units) override;
    int64_t minUnits() override { return 0; }
    std::string unitsTitle() override;
    std::string unitsName() override;
    void popoverControllerDidDismissPopover();

    // The amount fields, once made.
    platform::ui::TextField* realAmountField() const { return realAmountField_.get(); }
    platform::ui::TextField* planAmountField() const { return planAmountField_.get(); }
    platform::ui::TextField* expectedField() const { return expectedField_.get(); }
    platform::ui::TextField* optimisticField() const { return optimisticField_.get(); }
    platform::ui::TextField* mostLikelyField() const { return mostLikelyField_.get(); }
    platform::ui::TextField* pessimisticField() const { return pessimisticField_.get(); }

private:
    std::shared_ptr<platform::ui::TableViewCell> resourceCell(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> segmentsCell(platform::ui::TableView& tableView, const char* identifier,
                                                              const std::vector<std::string>& titles, long selected,
                                                              void (kivMaterialUsageController::*action)(long));
    std::shared_ptr<platform::ui::TableViewCell> amountCell(platform::ui::TableView& tableView, const std::string& text,
                                                            std::shared_ptr<platform::ui::TextField>& field, double value);
    std::shared_ptr<platform::ui::TableViewCell> valueCell(platform::ui::TableView& tableView, const char* identifier,
                                                           const std::string& text, const std::string& detail);
    std::shared_ptr<platform::ui::TextField> makeField(double value);
    std::string amountText(double value) const;
    std::string bufferText() const;
    void changed();
    void reloadAmounts();
    void openUnits(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath);

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<kivMaterialUsage> mtUsage_;
    bool isCanEdit_ = false;
    bool isSwiped_ = false;
    std::shared_ptr<platform::ui::PopoverController> presentPopover_;
    std::shared_ptr<platform::ui::TextField> realAmountField_, planAmountField_, expectedField_, optimisticField_,
        mostLikelyField_, pessimisticField_;
    std::weak_ptr<platform::ui::View> bufferField_;  // the reserve row's detail label, owned by its cell
    platform::NumberFormatter numberFormatter_;
    std::shared_ptr<platform::Timer> openTimer_;
};
