#pragma once
// The print panel: the print queues to choose from, the number of copies, Print and Cancel.
// It only chooses; its owner runs the job. The queues are looked up off the main thread (the
// print service may be slow), the panel saying so meanwhile; the default queue is chosen
// first. With no queue the panel says so, and that Print saves the PDF in the Documents
// folder instead.
//
// The finish callback runs exactly once: with the choice on Print, with nothing on Cancel or
// when the panel goes away otherwise (a tap outside its popover). Print is enabled only once
// the look-up has answered.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/print/PrintDestinations.h"
#include "platform/ui/tables/TableViewController.h"

namespace platform::ui {
class BarButtonItem;
class NavigationController;
class PopoverController;
class Stepper;
}  // namespace platform::ui

namespace platform::services {

class PrintPanelController : public ui::TableViewController {
public:
    struct Choice {
        std::optional<std::string> destination;  // nothing: no printer, save the PDF
        int copies = 1;
    };
    using Finish = std::function<void(const std::optional<Choice>& choice)>;

    static constexpr int kMaxCopies = 99;
    static constexpr long kPrinterSection = 0, kCopiesSection = 1;

    PrintPanelController(std::shared_ptr<PrintDestinations> source, Finish finish);
    ~PrintPanelController() override;

    // Shows the panel in its navigation bar and starts the look-up: on the tablet in a popover
    // from `item` (or the middle of the screen when the item is not on screen), on the phone
    // over the top-most screen of the key window.
    void show(const std::shared_ptr<ui::BarButtonItem>& item);

    bool isLookingUp() const { return lookingUp_; }
    const std::vector<PrintDestination>& destinations() const { return destinations_; }
    std::optional<std::size_t> chosen() const { return chosen_; }
    int copies() const { return copies_; }
    void choose(std::size_t index);
    void setCopies(int copies);
    // Print and Cancel, as their buttons do: the panel closes and the owner is told.
    void print();
    void cancel();

    ui::BarButtonItem& printButton() const { return *printItem_; }
    ui::Stepper* copiesStepper() const { return stepper_.get(); }

    void viewDidLoad() override;
    long numberOfSections(ui::TableView& tableView) override;
    long numberOfRows(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeader(ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForFooter(ui::TableView& tableView, long section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void lookUp();
    void found(std::vector<PrintDestination> destinations);
    // Closes the panel and tells the owner, once.
    void finish(const std::optional<Choice>& choice);
    void reload();

    std::shared_ptr<PrintDestinations> source_;
    Finish finish_;
    std::vector<PrintDestination> destinations_;
    std::optional<std::size_t> chosen_;
    int copies_ = 1;
    bool lookingUp_ = false;
    std::shared_ptr<ui::BarButtonItem> printItem_;
    std::shared_ptr<ui::Stepper> stepper_;
    // Held by what shows them (the presentation, the list of visible popovers), not by the panel.
    std::weak_ptr<ui::NavigationController> navigation_;
    std::weak_ptr<ui::PopoverController> popover_;
    bool finished_ = false;
};

}  // namespace platform::services
