#pragma once
// The report screen (root view type 3): the chosen report of the screen's diagram as printed
// pages, a page strip to leaf through them, the report list and editor, and mail, print and
// the CSV, XML and HTML exports.
//
// States: created (curator made, no view) -> view built -> preparing (wait screen up, the
// curator's isNeedCalculate YES, the preparation on the job thread) -> showing. The main
// thread learns that a preparation ended only through the curator's flag, read by the job
// poll (reportTimerCheck); the page view and strip get their new geometry only then.
// Preparation starts on the first appearance, on a full update, a page-format or style
// change, choosing or deleting the current report, closing the editor on it, and picking
// another diagram. Closing the screen (or unloading its view) saves the report list.
#include <memory>

#include "canvas/screens/kivRootViewController.h"
#include "reports/kivPageSelectView.h"
#include "reports/kivReportDelegates.h"

class kivReportCurator;
class kivReportDescription;
class kivReportView;
namespace platform::ui {
class ScrollView;
class Toolbar;
class BarButtonItem;
}  // namespace platform::ui
namespace platform::services {
class MailComposer;
}

class kivReportViewController : public kivRootViewController,
                                public kivReportSelectDelegate,
                                public kivReportEditDelegate,
                                public kivPageSelectionDelegate {
public:
    // View tags the root-screen code finds the views by.
    static constexpr int kMainViewTag = 81, kScrollViewTag = 77, kToolbarTag = 79;
    static constexpr double kStripHeight = 40;
    // The report button's least width; a longer name widens it as far as the toolbar has room.
    static constexpr double kReportButtonWidth = 150;

    // ---- the root-screen contract ----
    int64_t rootViewType() const override;
    bool canBeShown() const override { return true; }
    bool isTimingModeMatter() override { return false; }
    bool isDiagramTypeMatter() override { return false; }
    bool isIncludeDrillDowns() override { return false; }
    bool isOrientationMatter() override { return false; }
    bool isFixedPortrait() override;
    bool canExportFormat(int32_t format) override;
    std::shared_ptr<platform::ui::BarButtonItem> itemForPopover() override;
    std::shared_ptr<kivDiagramm> openDiagramm() override;
    void selectedItem(const kivListItem& item) override;
    void updateDiagrammView(bool full) override;
    void pageFormatChanged() override { prepareReport(); }
    void diagramStyleHasChanged() override;
    void analyseAsProjectNext() override {}
    // Mail and print the prepared pages; both arguments are ignored (the report has its own
    // orientation and no drill-down pages).
    void sendPDF(bool drillDowns, bool landscape) override;
    void printDiagramm(bool drillDowns, bool landscape) override;
    using kivRootViewController::printDiagramm;
    using kivRootViewController::sendPDF;

    // The screen's report builder, made on first use over the screen's diagram.
    const std::shared_ptr<kivReportCurator>& curator() override;

    // Export job bodies (job thread): the curator's text, CSV in the chosen encoding, XML and
    // HTML in UTF-8. No text, or a text the encoding cannot hold, leaves empty data, which
    // the finisher reports without writing a file.
    void makeCSV() override;
    void makeXML() override;
    void makeHTML() override;

    // ---- views ----
    void loadView() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewDidUnload();

    // ---- preparing ----
    void prepareReport();
    // The job poll's check: once the curator's flag is down, closes the wait screen and shows page 1.
    void reportTimerCheck();
    void setupToolbar();
    // Saves the report list and returns to the screen the report screen was opened from.
    void closeReports();
    // That screen: the remembered type while it can be shown, else the diagram screen.
    static int64_t returnViewType();
    // Opens the report list (popover on the tablet, modal on the phone).
    void reportSelection();

    // ---- kivReportSelectDelegate ----
    void dismissReportSelection(bool animated) override;
    void selectReport(const std::shared_ptr<kivReportDescription>& report) override;
    void editReport(const std::shared_ptr<kivReportDescription>& report) override;
    void deleteReport(const std::shared_ptr<kivReportDescription>& report) override;

    // ---- kivReportEditDelegate ----
    std::shared_ptr<kivReportDescription> editedReport() override { return editedReport_; }
    void dismissReportEditing() override;

    // ---- kivPageSelectionDelegate ----
    void setCurrentPage(int64_t page) override;

    // ---- for tests and the root-screen code ----
    kivReportView* reportView() const { return reportView_.get(); }
    kivPageSelectView* pageControl() const { return pageControl_.get(); }
    platform::ui::ScrollView* scrollView() const { return scrollView_.get(); }
    platform::ui::Toolbar* toolbar() const { return toolbar_.get(); }
    int64_t currentPage() const { return currentPage_; }
    bool isPreparing() const { return reportWaitScreen_ != nullptr; }

private:
    std::shared_ptr<kivReportViewController> self();
    double toolbarBottom() const;
    void layoutStrip();
    // The report button as wide as its title, from its least width to the toolbar's free room.
    void fitReportItem();
    void showNoPDFData();

    std::shared_ptr<kivReportCurator> curator_;
    std::shared_ptr<kivReportDescription> editedReport_;
    std::shared_ptr<kivReportView> reportView_;
    std::shared_ptr<kivPageSelectView> pageControl_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::Toolbar> toolbar_;
    std::shared_ptr<platform::ui::BarButtonItem> reportItem_;
    std::shared_ptr<kivWaitScreen> reportWaitScreen_;
    std::shared_ptr<platform::services::MailComposer> reportMailer_;
    int64_t currentPage_ = 1;
    bool isFirstAppearence_ = true;
};
