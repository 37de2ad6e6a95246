#pragma once
// The Send & Load page of the options panel: every way a diagram leaves the application, and
// the three export options (orientation, page format, drill-downs). The page only collects
// choices; each command goes to its delegate, the root screen that opened the options, which
// runs the export job. Rows:
//   section 0: "Manage files" (the file manager);
//   section 1: orientation, page format, drill-down switch, then the format rows the delegate
//              offers, in the order PDF, CSV, XML, HTML, print (print only where printing is
//              available);
//   section 2: PVN archive, LNT exchange file, OPML outline.
// The options are read only when a command row is tapped and are kept nowhere else.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class RootScreen;

class kivOptionsSendAndLoadController : public platform::ui::TableViewController {
public:
    static constexpr long kFilesSection = 0, kSendSection = 1, kExportSection = 2;
    static constexpr long kOrientationRow = 0, kPageFormatRow = 1, kDrillDownRow = 2, kFirstFormatRow = 3;
    static constexpr int kSegmentTag = 3, kSwitchTag = 4;

    // initWithDelegate:
    explicit kivOptionsSendAndLoadController(std::weak_ptr<RootScreen> delegate);

    std::shared_ptr<RootScreen> kivDelegate() const { return kivDelegate_.lock(); }
    bool isLandscape() const { return isLandscape_; }
    bool isHaveDrillDown() const { return isHaveDrillDown_; }
    bool isDrillDown() const { return isDrillDown_; }
    void orientationChanged(bool landscape) { isLandscape_ = landscape; }
    void confirmChanged(bool on) { isDrillDown_ = on; }

    // The offered format codes in row order.
    std::vector<int32_t> formats() const;
    long formatsCount() const { return static_cast<long>(formats().size()); }
    // The row of a format in section 1; -1 when it is not offered.
    long rowForFormat(int32_t format) const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    long numberOfSections(platform::ui::TableView& tableView) override { return 3; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<platform::ui::TableViewCell> orientationCell(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> drillDownCell(platform::ui::TableView& tableView);
    void push(std::shared_ptr<platform::ui::ViewController> page);

    std::weak_ptr<RootScreen> kivDelegate_;
    bool isLandscape_ = false;
    bool isHaveDrillDown_ = false;
    bool isDrillDown_ = false;
};

// The CSV text-encoding picker: five encodings, a tap sends the CSV in the row's encoding.
class kivOptionsEncodingController : public platform::ui::TableViewController {
public:
    struct Choice {
        const char* text;
        uint64_t encoding;  // the platform's string-encoding number
    };
    static const std::vector<Choice>& choices();

    // initWithDelegate:format:
    kivOptionsEncodingController(std::weak_ptr<RootScreen> delegate, int32_t format);
    int32_t format() const { return format_; }

    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    std::weak_ptr<RootScreen> kivDelegate_;
    int32_t format_;
};

// The page-format picker: the four paper sizes, a checkmark on the current one. Choosing
// another stores it and tells the delegate; any tap returns to the previous page.
class kivOptionFormatController : public platform::ui::TableViewController {
public:
    static constexpr long kFormats = 4;

    explicit kivOptionFormatController(std::weak_ptr<RootScreen> delegate);

    long numberOfRows(platform::ui::TableView& tableView, long section) override { return kFormats; }
    std::optional<std::string> titleForFooter(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    std::weak_ptr<RootScreen> kivDelegate_;
};
