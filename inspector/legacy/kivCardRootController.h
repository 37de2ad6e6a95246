#pragma once
// The single-table object card: one grouped table that shows every facet of one object at
// once (type and number, name and description, type options, drill-down or versions, timing,
// work and material resources, parameters, inputs, outputs, score, flags). No screen of the
// application opens it - the card window uses the tabbed inspector - so it is reached by code
// (and tests) alone. It keeps the host without owning it and reads the object from the host
// on every question; nothing of the object is cached.
//
// Invariant: every section's rows come from one list, built afresh from the object and the
// table's edit state by `model()` (row kinds of the flag and parameter sections by
// flagSectionRows / parmSectionRows). Counts, kinds, heights, cells, editing styles, taps and
// commits are all read from that list, so a count can never disagree with the kinds listed.
//
// Sections by number: 0 type and number, 1 name and description, 2 type options, 3 drill-down
// or versions, 4 timing, 5 work resources, 6 material resources, 7 parameters, 8 inputs,
// 9 outputs, 10 score; the last one (flagSection) is always the flag section. Comments and
// groups stop at 7 (flags 8), a diagram at 2 or 3.
//
// Edit state: viewing or editing (the table's editing flag). Name and description are written
// into the object as they are typed and reported 0.7 s after the last keystroke; Done, a
// closing card and a disappearing page report at once, and Done is one undo step back to the
// texts the editors began with (kivObject::editText, as every screen's edit of these texts).
// Cancel leaves what was typed in the object (it was written already).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "inspector/PageModel.h"
#include "inspector/kivChecklistStepCell.h"
#include "management/kivCalendarSelectionDelegate.h"
#include "management/kivLocationCell.h"
#include "management/kivLocationRolesController.h"
#include "management/kivLocationsListController.h"
#include "navigation/kivListDelegate.h"
#include "platform/services/calendar/EventViewController.h"
#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/text/TextView.h"

class kivCardDelegate;
class kivObject;
class kivFolder;
class kivAssignment;
class kivMaterialUsage;
class kivFeverChartView;
class kivInspectorPageDelegate;
namespace platform {
class Timer;
}

class kivCardRootController : public platform::ui::TableViewController,
                              public kivListDelegate,
                              public kivChecklistStepDelegate,
                              public kivCalendarSelectionDelegate,
                              public kivLocationCellDelegate,
                              public kivLocationsSelectionDelegate,
                              public kivLocationRolesControllerDelegate,
                              public platform::services::EventViewDelegate,
                              public platform::ui::TextViewDelegate {
public:
    // Sections with fixed numbers.
    static constexpr long kSectionType = 0, kSectionName = 1, kSectionOptions = 2, kSectionDrillDown = 3,
                          kSectionTiming = 4, kSectionWork = 5, kSectionMaterial = 6, kSectionParm = 7,
                          kSectionInputs = 8, kSectionOutputs = 9, kSectionScore = 10;
    // Kinds of the flag section's rows (flagSectionTypeForRow).
    static constexpr int32_t kFlagLinkNone = 0, kFlagHidden = 1, kFlagAppearance = 2, kFlagLink = 3;
    // Kinds of the parameter section's rows (parmSectionTypeForRow).
    static constexpr int32_t kParmNone = 0, kParmSpacer = 1, kParmExpectedTime = 2, kParmLateStart = 3,
                             kParmCalendar = 4, kParmActualCalendar = 5, kParmLink = 6, kParmIllustration = 7,
                             kParmTint = 8, kParmSource = 9, kParmDestination = 10;
    // Arguments of numberOfLinesFor.
    static constexpr int32_t kNameLines = 4, kDescriptionLines = 5;
    // Stages of pushStage.
    static constexpr int32_t kStageTiming = 1, kStageDecision = 2, kStageTime = 3, kStageChecklist = 4;
    // The pending update's delay.
    static constexpr double kUpdateDelay = 0.7;

    // initWithDelegate:editing: (initWithDelegate: is editing NO). Call setUp once the card
    // is owned by a shared pointer (create does both).
    explicit kivCardRootController(std::weak_ptr<kivCardDelegate> host);
    static std::shared_ptr<kivCardRootController> create(std::weak_ptr<kivCardDelegate> host, bool editing = false);
    ~kivCardRootController() override;

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivCardDelegate> host) { kivDelegate_ = std::move(host); }
    std::shared_ptr<kivObject> object() const;

    // ---- sections and rows ----
    long flagSection();
    std::vector<int32_t> flagSectionRows();
    long flagSectionNumberOfRows() { return static_cast<long>(flagSectionRows().size()); }
    int32_t flagSectionTypeForRow(long row);
    std::vector<int32_t> parmSectionRows();
    long parmSectionNumberOfRows();
    int32_t parmSectionTypeForRow(long row);
    bool isActiveCalendarRow() const { return isActiveCalendarRow_; }
    bool isCanEdit();
    bool isTimingRows();
    bool isCanBeAssined();
    bool isCanUseMaterials();
    std::shared_ptr<kivFolder> versionFolder();
    long numberOfLinesFor(int32_t which);
    // What the table shows now, one section per table section.
    InspectorPageModel model();

    // ---- the table, answered from the model ----
    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    bool canEditRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    platform::ui::CellEditingStyle editingStyleForRow(platform::ui::TableView& tableView,
                                                      const platform::ui::IndexPath& indexPath) override;
    bool shouldIndentWhileEditing(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void commitEditingStyle(platform::ui::TableView& tableView, platform::ui::CellEditingStyle style,
                            const platform::ui::IndexPath& indexPath) override;
    bool supportsCommit() const override { return true; }
    bool canMoveRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    platform::ui::IndexPath targetIndexPathForMove(platform::ui::TableView& tableView, const platform::ui::IndexPath& from,
                                                   const platform::ui::IndexPath& proposed) override;
    void moveRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& from,
                 const platform::ui::IndexPath& to) override;
    void willBeginEditingRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void accessoryButtonTapped(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    // ---- edit state ----
    void needModalCard();
    void pushStage(int32_t stage);
    void startEdit();
    void saveEdited();
    void cancelEdited();
    void saveFields();
    void updateEditedObject();
    void updateDelayFire();
    void textViewDidChange(platform::ui::TextView& view) override;
    void dismissSelf();
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    const std::shared_ptr<platform::ui::TextView>& nameEdit() const { return nameEdit_; }
    const std::shared_ptr<platform::ui::TextView>& descEdit() const { return descEdit_; }
    const std::shared_ptr<platform::Timer>& updateDelay() const { return updateDelay_; }
    bool isMoveList() const { return isMoveList_; }
    bool isRowEditing() const { return isRowEditing_; }
    bool isNeedCheck() const { return isNeedCheck_; }
    bool isDestinationLocationEdit() const { return isDestinationLocationEdit_; }

    // ---- row actions (the control's new state) ----
    void lockChanged(bool on);
    void syncPlanChanged(bool on);
    void showFooterChanged(bool on);
    void startFixerChanged(bool on);
    void setGroupMixColor(bool on);
    void setFolderTiming(bool on);
    void setFolderUseTiming(bool on);
    void calendarPostTypeChanged(long segment);
    void groupLayoutChanged(long segment);
    void calendarChanged(bool on);
    void setCommentBorder(bool on);

    // ---- pages ----
    void addDrillDown();
    void addFolderVersion();
    void openParameterTime();
    void openParameterLateStart();
    void openParameterLink();
    void openParameterImage();
    void openCalendars();
    void openActualCalendar();
    void addAssignment();
    void openAssignment(const std::shared_ptr<kivAssignment>& assignment);
    void addMaterialUsage();
    void openMaterialUsage(const std::shared_ptr<kivMaterialUsage>& usage);
    void openLocations(bool destination);
    void openTintColor();
    void addNewLink(int32_t direction);
    void openMilestone();

    // ---- callbacks of the screens the card opens ----
    std::shared_ptr<kivDiagramm> openDiagramm() override;
    uint64_t listKivID() override;
    void selectedItem(const kivListItem& item) override;
    void dismissList() override;
    void selectedCalendar(const std::shared_ptr<kivCalendar>& calendar) override;
    void selectedLocation(const std::shared_ptr<kivLocation>& location, bool destination) override;
    void selectLocationRolesDestination(bool destination) override;
    uint64_t locationRoles() override;
    uint64_t locationRolesMask() override;
    void locationRolesChanged(uint64_t mask) override;
    int64_t diagramNumber() override;
    int64_t selectedNumber() override;
    void checkNumber(int64_t number, bool checked) override;
    void stepAction(int64_t code) override;
    void reloadChecklistRow();
    // The calendar event view finished: 2 the event was deleted; `eventID` the event's id.
    void eventViewDidComplete(int32_t action, const std::optional<std::string>& eventID);
    void eventViewControllerDidComplete(platform::services::EventViewController& controller,
                                        platform::services::EventViewAction action) override;
    // The platform generation whose older cards (timing, trigger) the card opens: 993 and below.
    static bool isLegacyPlatform();

private:
    // Rows by section.
    void typeRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void nameRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void optionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    // The options section of each kind; every row taps and commits as an option.
    void addOptionRow(InspectorSection& s, InspectorRow row);
    void decisionOptionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void triggerOptionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void folderOptionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void diagramOptionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void proxyOptionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void commentOptionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void bufferOptionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void groupOptionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void drillDownRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void timingRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void workRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void materialRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void parmRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void linkRows(const std::shared_ptr<kivObject>& obj, bool inputs, InspectorSection& s);
    void scoreRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void flagRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    std::optional<std::string> headerFor(const std::shared_ptr<kivObject>& obj, long section);

    // Rows shared by several sections.
    InspectorRow switchRow(const std::string& text, bool on, std::function<void(bool)> changed);
    InspectorRow addRow(const std::string& text, const char* image = nullptr);
    InspectorRow spacerRow();
    InspectorRow colorRow(const std::shared_ptr<kivObject>& obj, const char* identifier);

    // Taps and commits by section.
    void selectOption(long row);
    void selectDrillDown(long row);
    void selectTiming(long row);
    void commitOption(platform::ui::CellEditingStyle style, long row);
    void commitDrillDown(platform::ui::CellEditingStyle style, long row);
    void commitParm(platform::ui::CellEditingStyle style, int32_t kind, long row);
    void commitLink(platform::ui::CellEditingStyle style, bool inputs, long row);
    // The timing page (the timing card, or the legacy page on the old platform generation), or none.
    std::shared_ptr<platform::ui::ViewController> timingPage();
    bool isTimingPageFor(const std::shared_ptr<kivObject>& obj);

    bool isListEditMode();
    bool isEditing();
    void push(std::shared_ptr<platform::ui::ViewController> controller, bool animated = true);
    void pop();
    void reload(const std::vector<long>& sections, platform::ui::RowAnimation animation);
    void reloadForEditChange();
    void showAlert(const std::string& title, const std::string& message);
    void setEditButton();

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<platform::ui::TextView> nameEdit_, descEdit_;
    // The texts when the editors were made: where Done's undo step goes back to.
    OptString nameBefore_, descBefore_;
    std::shared_ptr<platform::Timer> updateDelay_;
    bool isMoveList_ = false, isRowEditing_ = false, isNeedCheck_ = false, isActiveCalendarRow_ = false,
         isDestinationLocationEdit_ = false;
    // Draws the model's rows into cells: the inspector pages' own renderer.
    std::shared_ptr<kivInspectorPageDelegate> renderer_;
    std::shared_ptr<kivFeverChartView> feverChartView_;
    std::shared_ptr<platform::ui::View> colorView_, tintView_;
    std::shared_ptr<platform::ui::BarButtonItem> editButton_;
    // The width the rows were last measured for (text rows grow with fewer points per line).
    double layoutWidth_ = 0;
};
