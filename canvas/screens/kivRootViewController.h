#pragma once
// The base of the main screens (diagram, Gantt, report): exactly one of them is the window's
// root view controller. It holds the shown diagram, turns the change notifications into its
// own redraw calls, answers what the panels ask of it (RootScreen, core/screens/RootScreen.h:
// the base answers with constants or does nothing; each screen overrides what concerns it),
// and runs the export, import, print, analysis and user-guide jobs behind the wait screen.
//
// Job state machine (one job at a time):
//   idle (dataFor 0) --starter--> running (code set, wait screen up, producer on the job
//   thread) --ready seen by the 0.7 s poll--> finishing (wait screen closed, finisher on the
//   main thread) --> idle.   A request while a job runs is dropped; files to import wait in
//   the ImportQueue, which starts the next one as each job ends.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Vocabulary.h"
#include "core/screens/RootScreen.h"
#include "execution/screens/kivQueueControllerDelegate.h"
#include "navigation/kivListDelegate.h"
#include "navigation/kivRollUpDelegate.h"
#include "platform/services/mail/MailComposer.h"
#include "platform/ui/controllers/ViewController.h"

class kivDiagramm;
class kivObject;
class kivWaitScreen;

namespace platform::ui {
class PopoverController;
}
namespace platform::services {
class PrintController;
}

class kivRootViewController : public platform::ui::ViewController,
                              public RootScreen,
                              public kivQueueControllerDelegate,
                              public kivListDelegate,
                              public kivRollUpDelegate {
public:
    // UTF-8, the platform's string-encoding number for CSV output by default.
    static constexpr uint64_t kUTF8Encoding = 4;

    // A screen of type T for the diagram; nothing without a diagram.
    template <class T>
    static std::shared_ptr<T> initWithDiagramm(const std::shared_ptr<kivDiagramm>& diagramm) {
        if (!diagramm) return nullptr;
        auto screen = std::make_shared<T>();
        screen->setUpWithDiagramm(diagramm);
        return screen;
    }
    ~kivRootViewController() override;

    void loadView() override;
    void viewDidUnload();

    // ---- the root-screen contract ----
    int64_t rootViewType() const override { return RootViewTypeBase; }
    // Whether the screen has a view of its own, with its way back to the other screens. The
    // base has none (a blank page with no toolbar), so a screen answers YES only once it draws
    // its own view: the delegate never makes a screen the root that answers NO.
    virtual bool canBeShown() const { return false; }
    std::shared_ptr<kivDiagramm> openDiagramm() override { return diagramm_; }
    void showDiagramm(uint64_t diagrammID) override {}
    void showDiagrammFor(const std::shared_ptr<kivObject>& obj) override;
    virtual void updateDiagrammView(bool full) {}
    virtual void focusToObject(const std::shared_ptr<kivObject>& obj) {}
    void rollUp() override {}
    virtual std::shared_ptr<platform::ui::BarButtonItem> itemForPopover() { return nullptr; }
    virtual std::shared_ptr<platform::ui::BarButtonItem> itemForRollUpPopover() { return nullptr; }
    // The outline list's call-backs (the list opens in mode 2 over this screen's diagram): a
    // picked row carries its object's and its diagram's identifiers; an empty row (kivID 0)
    // picks nothing.
    void selectedItem(const kivListItem& item) override { dismissList(); }
    void dismissList() override;
    uint64_t listKivID() override { return 0; }
    bool canExportFormat(int32_t format) override;
    bool isOrientationMatter() override { return true; }
    bool isFixedPortrait() override { return true; }
    bool isTimingModeMatter() override { return true; }
    bool isDiagramTypeMatter() override { return true; }
    bool isIncludeDrillDowns() override;
    bool haveTOCMarks() override;
    void clearTOCMarks() override;
    virtual void analyseAsProjectNext() {}
    void pageFormatChanged() override {}
    void timingModeHasChanged() override {}
    void diagramStyleHasChanged() override {}
    // The checklist of the shown diagram; only screens that answer canShowChecklist have one.
    bool canShowChecklist() const override { return false; }
    void showChecklist() override {}
    virtual platform::ui::ViewController* viewController() { return this; }
    platform::ui::ViewController* getViewController() { return viewController(); }
    // Closes the options panel; another type than this screen's makes the delegate switch.
    void setRootViewTo(int64_t type) override;

    // ---- closing panels ----
    // Each closes a panel this screen presented; an alert shown over the screen (a fault told at
    // the start, while the guide is restored) stays until it is answered.
    void dismissOptions() override { dismissOptionsAnimate(true); }
    void dismissOptionsAnimate(bool animated) override;
    void dismissRollUpList() override { dismissOptionsAnimate(true); }
    void dismissQueues() override;
    void popoverControllerDidDismissPopover();
    // Whatever this screen presents, unasked.
    void dismissPresented(bool animated) override { dismissViewController(animated); }
    // The document-file screen (after the options panel is closed).
    virtual void openFiles(bool showLast);

    // ---- opening panels (canvas/screens/kivRootViewController_panels.cpp) ----
    // The options panel: a popover from the options item on the tablet, modal on the phone.
    void openOptions();
    // The outline list and the task queues: saved first, then full screen.
    void openList();
    void openQueues() override;
    // The chain of parent diagrams; the long-press handler asks for it on every call.
    void rollUpHierarhy();
    void handleRollUpHierarhy() { rollUpHierarhy(); }
    // The centres and the new-project wizard, after the options panel is closed.
    void openCalendars() override;
    void openWorkResources() override;
    void openMaterialResources() override;
    void openLocations() override;
    void openNewProject() override;

    // ---- notifications ----
    void objectCangedNotification(const void* sender);
    void diagramReplacedNotification(const std::shared_ptr<kivDiagramm>& replacing);

    // ---- commands: each hands over to its job ----
    void printDiagramm(bool drillDowns, bool landscape) override { wmPrintDiagramm(drillDowns, landscape); }
    void sendPDF(bool drillDowns, bool landscape) override { wmSendPDF(drillDowns, landscape); }
    void sendCSV(uint64_t encoding) override { wmSendCSV(encoding); }
    void sendXML() override { wmSendXML(); }
    void sendHTML() override { wmSendHTML(); }
    void sendPVN() { wmSendPVN(); }
    void savePVN() override { wmSavePVN(); }
    void saveLNT() override { wmSaveLNT(); }
    void sendOPML() { wmSendOPML(); }
    void saveOPML() override { wmSaveOPML(); }
    void importPVN(const std::string& path) { wmImportPVN(path); }
    void importFile(const std::string& path) override { wmImportFile(path); }
    void analyseAsProject() override { wmAnalyseAsProject(); }
    void restoreUserGuide() override { wmRestoreUserGuide(); }

    // ---- jobs: starters (main thread) ----
    void wmSendPDF(bool drillDowns, bool landscape);
    void wmPrintDiagramm(bool drillDowns, bool landscape);
    void wmSendPVN();
    void wmSavePVN();
    void wmSendOPML();
    void wmSaveOPML();
    void wmImportPVN(const std::string& path);
    void wmImportFile(const std::string& path);
    void wmSaveLNT();
    void wmAnalyseAsProject();
    void wmRestoreUserGuide();
    void wmSendCSV(uint64_t encoding);
    void wmSendXML();
    void wmSendHTML();
    // The poll's work once the producer is done: closes the wait screen, runs the finisher.
    void dataTimerCheck();
    // The mail service's answer: an alert for anything but a sent mail; a kept or failed mail
    // says where the message (with `attachments` inside it) was kept, or why.
    void mailComposeController(platform::services::MailResult result, const platform::services::MailComposer& composer,
                               const std::vector<std::string>& attachments, const std::string& error);

    // ---- jobs: producers (job thread; each ends with the ready flag up) ----
    virtual void makePDF();
    virtual void makePVN();
    virtual void makeLNT();
    virtual void makeOPML();
    virtual void importPVN();
    virtual void importFile();
    virtual void runAnalyseAsProject();
    virtual void runRestoreUserGuide();
    // Only the report screen makes these.
    virtual void makeCSV() {}
    virtual void makeXML() {}
    virtual void makeHTML() {}

    // ---- jobs: finishers (main thread) ----
    void sendPDF();
    void printDiagramm();
    void sendPVNData();
    void savePVNData();
    void sendOPMLData();
    void saveOPMLData();
    void importPVNNext();
    void importFileNext();
    void saveLNTData();
    void restoreUserGuideNext();
    void sendCSVData();
    void sendXMLData();
    void sendHTMLData();

    // ---- properties ----
    const std::shared_ptr<kivDiagramm>& diagramm() const { return diagramm_; }
    void setDiagramm(const std::shared_ptr<kivDiagramm>& d) { diagramm_ = d; }
    const std::shared_ptr<platform::ui::PopoverController>& presentPopover() const { return presentPopover_; }
    void setPresentPopover(const std::shared_ptr<platform::ui::PopoverController>& p) { presentPopover_ = p; }
    bool isDataReady() const { return isDataReady_.load(); }
    int32_t dataFor() const override { return dataFor_; }
    const std::optional<std::vector<uint8_t>>& waitedData() const { return waitedData_; }
    void setWaitedData(std::optional<std::vector<uint8_t>> d) { waitedData_ = std::move(d); }
    const std::shared_ptr<kivWaitScreen>& waitScreen() const { return waitScreen_; }
    const std::optional<std::string>& pwString() const { return pwString_; }
    void setPwString(const std::optional<std::string>& s) { pwString_ = s; }
    uint64_t pwEncoding() const { return pwEncoding_; }
    void setPwEncoding(uint64_t e) { pwEncoding_ = e; }
    uint64_t pwID() const { return pwID_; }
    bool pwIsDrillDown() const { return pwIsDrillDown_; }
    bool pwIsLandscape() const { return pwIsLandscape_; }
    bool pwIsAddBlank() const { return pwIsAddBlank_; }

    kivRootViewController();

protected:
    // The second phase of creation: the diagram and the notification observers.
    void setUpWithDiagramm(const std::shared_ptr<kivDiagramm>& diagramm);
    // Producers set these from the job thread.
    void setPwID(uint64_t id) { pwID_ = id; }
    // The print finisher's orientation, for screens that print pages of their own.
    void setPwIsLandscape(bool v) { pwIsLandscape_ = v; }

private:
    // Closes the options panel (or a modal screen) the way the job's kind asks.
    void clearWayForJob(bool isSend);
    // Starts the job unless one runs: clears the way for it, then marks the job under way
    // (dataFor_) and shows the wait screen; answers NO when a job runs already.
    bool startJob(int32_t code, bool isSend);
    void runProducer(int32_t code);
    void runFinisher(int32_t code);
    // Writes the produced data to "<name>.<extension>" in the Documents folder; on failure
    // (no data, nothing to write, the file not made) shows the alert, writes nothing and
    // answers NO.
    bool writeDataFile(const char* extension, const std::string& failTitle, const std::optional<std::string>& failMessage);
    // A save: the file, then the document-file screen.
    void saveDataFile(const char* extension, const std::string& failTitle);
    // A "Mail ... as ..." command: the file, then a message with it attached (kept in the
    // outbox, and said where, when no mail program takes it).
    void mailDataFile(const char* extension, const std::string& failTitle, const std::string& noData);
    void mailData(const char* mimeType, const char* extension, const char* bodyFormat);
    void showAlert(const std::string& title, const std::string& message);

    std::shared_ptr<kivDiagramm> diagramm_;
    std::shared_ptr<platform::ui::PopoverController> presentPopover_;
    std::atomic<bool> isDataReady_{false};
    int32_t dataFor_ = JobNone;
    std::optional<std::vector<uint8_t>> waitedData_;
    std::shared_ptr<kivWaitScreen> waitScreen_;
    bool pwIsDrillDown_ = false, pwIsLandscape_ = false, pwIsAddBlank_ = false;
    uint64_t pwID_ = 0;
    std::optional<std::string> pwString_;
    uint64_t pwEncoding_ = kUTF8Encoding;
    std::shared_ptr<platform::services::MailComposer> mailComposer_;
    std::shared_ptr<platform::services::PrintController> printController_;
};
