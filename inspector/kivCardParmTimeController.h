#pragma once
// The three-point time editor of the host's object: the expected time, or the optimistic,
// most-likely and pessimistic times it follows from, in the object's time unit; the unit
// control; the buffer time; and a description of the terms.
//
// Every value goes into the object at once through its time operations (which clamp the
// estimates and recompute the expected time) and the host hears objectChanged; the fields
// are then refilled from the object, so a clamped or recomputed value shows at once.
// Numbers pass through 32-bit floats both ways and are shown with two decimals and the
// locale's separator; an emptied field makes its value undefined (-1), a text that is not
// a non-negative number stores 0. The editor has no save or cancel of its own: leaving the
// page ends editing, which writes a value still being typed.
//
// The four fields are made once each, the first time their row is built, and move into
// whichever cell shows that row (the view tagged kFieldTag is taken out of a reused cell
// first). Opening the editor on an object without a unit gives it days.
#include <memory>
#include <string>

#include "platform/foundation/time/NumberFormatter.h"
#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/text/TextField.h"

class kivCardDelegate;
class kivObject;

class kivCardParmTimeController : public platform::ui::TableViewController, public platform::ui::TextFieldDelegate {
public:
    static constexpr int kFieldTag = 7;
    static constexpr int kUnitsTag = 3;
    static constexpr long kEstimationSection = 0, kCalculationSection = 1, kDescriptionSection = 2;
    static constexpr long kBufferRow = 3;

    // initWithDelegate:
    explicit kivCardParmTimeController(std::weak_ptr<kivCardDelegate> host);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    const platform::NumberFormatter& numberFormatter() const { return numberFormatter_; }
    const std::shared_ptr<platform::ui::TextField>& expectedField() const { return expectedField_; }
    const std::shared_ptr<platform::ui::TextField>& optimisticField() const { return optimisticField_; }
    const std::shared_ptr<platform::ui::TextField>& mostLikelyField() const { return mostLikelyField_; }
    const std::shared_ptr<platform::ui::TextField>& pessimisticField() const { return pessimisticField_; }

    // A value in units as the fields show it (through a 32-bit float), and a typed text as it
    // is stored: nothing for an empty text (undefined), 0 for text that is not a number >= 0.
    std::string formatUnits(double value) const;
    std::optional<float> parseUnits(const std::string& text) const;
    // The buffer row's text.
    std::string bufferText();

    void updateTimeFields();
    void unitsChanged(long segment);

    // ---- table ----
    long numberOfSections(platform::ui::TableView& tableView) override { return 3; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override {}

    // ---- fields ----
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;

    void viewWillDisappear(bool animated) override;

private:
    enum class Which { Expected, Optimistic, MostLikely, Pessimistic };
    std::shared_ptr<kivObject> object() const;
    std::shared_ptr<platform::ui::TextField>& fieldFor(Which which);
    std::string fieldText(Which which);
    std::shared_ptr<platform::ui::TableViewCell> fieldCell(platform::ui::TableView& tableView, Which which,
                                                           const std::string& title);
    std::shared_ptr<platform::ui::TableViewCell> unitsCell(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> bufferCell(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> descriptionCell(platform::ui::TableView& tableView);

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<platform::ui::TextField> expectedField_, optimisticField_, mostLikelyField_, pessimisticField_;
    platform::NumberFormatter numberFormatter_;
};
