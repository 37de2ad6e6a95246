#pragma once
// The General page (tag 0): the object's type and list number, name and description, the
// options of its type, its drill-down diagram or its folder's versions, its score and its
// drawing layers.
//
// Sections, in this order, each only where it applies: 0 type and number, 1 name and
// description (both always), then the drill-down or versions section, the layers, the type
// options and the score. sectionTypeFor and sectionOfType map between section numbers and
// these kinds; every question of the table walks that layout afresh from the host's object.
//
// Versions rows (a folder, or a diagram inside a folder, whose folder has a drill-down): row 0
// is version 0 (the folder's diagram), row 1 the "Versions" title, rows 2.. the further
// versions, so version i sits at row i + 1 for i >= 1; while editing an "Add folder version"
// row follows; a folder ends with a separator and the thumbnail switch.
//
// Every change is written at once, marked for saving, reported to the host as the kind of
// change asks, and registered on the host's undo manager (when it gives one) with its
// inverse. Nothing changes while the page may not edit (an object in a locked diagram).
//
// State kept between calls: the two text views of the name and description while editing
// (from their first editing cell until saveFields or cancelEdited), the name and description
// they started from (for one undo step per edit), and isMoveList.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Vocabulary.h"
#include "inspector/kivChecklistStepCell.h"
#include "inspector/kivInspectorPageDelegate.h"
#include "navigation/kivListController.h"
#include "platform/ui/text/TextView.h"

class kivDiagramm;
class kivFolder;
class kivTrigger;
class kivFeverChartView;

class kivGeneralPageDelegate : public kivInspectorPageDelegate,
                               public kivListDelegate,
                               public kivChecklistStepDelegate,
                               public platform::ui::TextViewDelegate,
                               public std::enable_shared_from_this<kivGeneralPageDelegate> {
public:
    // Section kinds.
    enum SectionKind : int32_t {
        SectionTypeAndNumber = 0,
        SectionNameAndDescription = 1,
        SectionTypeOptions = 2,
        SectionDrillDown = 3,  // the drill-down diagram, or the folder's versions
        SectionScore = 4,
        SectionLayers = 5,
        SectionNone = 6,
    };
    // Arguments of numberOfLinesFor.
    static constexpr int32_t kNameLines = 4;
    static constexpr int32_t kDescriptionLines = 5;
    static constexpr double kRowHeight = 44;
    static constexpr double kTypeRowHeight = 70;
    static constexpr double kSeparatorHeight = 7;
    static constexpr double kVersionsTitleHeight = 28;
    static constexpr double kEditingMaxHeight = 300;
    // The checklist row of a diagram's options.
    static constexpr long kChecklistRow = 5;

    explicit kivGeneralPageDelegate(std::weak_ptr<PageInspector> inspector);
    ~kivGeneralPageDelegate() override;

    // ---- layout ----
    int32_t sectionTypeFor(long section);
    long sectionOfType(int32_t kind);
    // The folder whose versions the page shows: the object when it is a folder, the parent
    // of a diagram opened by a folder; none otherwise.
    std::shared_ptr<kivFolder> versionFolder();
    long numberOfLinesFor(int32_t which);
    InspectorPageModel model() override;

    // ---- edit hooks ----
    void startEdit() override;
    void saveEdited() override;
    void cancelEdited() override;
    void saveFields() override;
    platform::ui::View* focusView() override;
    void textViewDidChange(platform::ui::TextView& view) override;

    // ---- row moves ----
    platform::ui::IndexPath targetIndexPathForMove(platform::ui::TableView& tableView, const platform::ui::IndexPath& from,
                                                   const platform::ui::IndexPath& proposed) override;
    void moveRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& from,
                 const platform::ui::IndexPath& to) override;

    // ---- switch and segment actions (the new value) ----
    void lockChanged(bool on);
    void syncPlanChanged(bool on);
    void showFooterChanged(bool on);
    void setThumbnail(bool on);
    void setFolderUseTiming(bool on);
    void setFolderShowTiming(bool on);
    void setGroupMixColor(bool on);
    void groupLayoutChanged(long segment);

    // ---- shared steps of taps and inserts ----
    void addDrillDown();
    void addFolderVersion();

    // ---- kivListDelegate ----
    std::shared_ptr<kivDiagramm> openDiagramm() override;
    uint64_t listKivID() override;
    void selectedItem(const kivListItem& item) override;
    void dismissList() override;

    // ---- kivChecklistStepDelegate ----
    int64_t diagramNumber() override;
    int64_t selectedNumber() override;
    void checkNumber(int64_t number, bool checked) override;
    void stepAction(int64_t code) override;
    void reloadChecklistRow();
    // The current step's row is a step cell; every other row comes from the model.
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;

    // ---- state ----
    bool isMoveList() const { return isMoveList_; }
    void setIsMoveList(bool v) { isMoveList_ = v; }
    const std::shared_ptr<platform::ui::TextView>& nameEdit() const { return nameEdit_; }
    void setNameEdit(std::shared_ptr<platform::ui::TextView> v) { nameEdit_ = std::move(v); }
    const std::shared_ptr<platform::ui::TextView>& descEdit() const { return descEdit_; }
    void setDescEdit(std::shared_ptr<platform::ui::TextView> v) { descEdit_ = std::move(v); }

    // Whether the diagram is the object itself, its drill-down or lies anywhere below it (a
    // folder moved there would cut itself off from the tree).
    static bool isAboveDiagramm(const std::shared_ptr<kivObject>& obj, const std::shared_ptr<kivDiagramm>& diagramm);
    // A decision's option texts A to D, an absent text counting as empty.
    // The name and description rows outside editing: the texts, or grey placeholders, and
    // heights for the given line counts. The single-table card shows them the same way.
    static void nameRowsForViewing(const std::shared_ptr<kivObject>& obj, InspectorRow& name, InspectorRow& desc,
                                   double nameLines, double descLines);
    // The type and number rows (section 0) as the page shows them; the single-table card shows
    // them the same way. A tap runs `selectType` or `selectNumber`.
    static void typeAndNumberRowsFor(const std::shared_ptr<kivObject>& obj, bool editing,
                                     std::function<void()> selectType, std::function<void()> selectNumber,
                                     InspectorSection& s);
    // The trigger's second row by its kind: the port, the delay or the date (nothing for the others).
    static void fillTriggerDetailRow(kivObject& obj, kivTrigger* trigger, uint64_t kind, InspectorRow& row);
    static std::array<std::string, 4> optionTexts(kivObject& obj);

private:
    // Which optional sections apply to the object now.
    bool hasSection(const std::shared_ptr<kivObject>& obj, int32_t kind);
    // The diagram whose layers and number prefix the page shows: the object itself for a
    // diagram, else the diagram that holds it.
    std::shared_ptr<kivDiagramm> layerDiagramm(const std::shared_ptr<kivObject>& obj);
    bool mayEdit();

    void typeAndNumberRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void nameRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void optionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void drillDownRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void versionRows(const std::shared_ptr<kivObject>& obj, const std::shared_ptr<kivFolder>& folder,
                     InspectorSection& s);
    void scoreRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void layerRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);

    void decisionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void triggerRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void folderRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void diagramRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void groupRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);
    void commentRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s);

    InspectorRow switchRow(const std::string& text, bool on, std::function<void(bool)> changed);
    InspectorRow separatorRow();
    std::shared_ptr<platform::ui::TextView> makeEditor(const std::shared_ptr<kivObject>& obj, bool name);

    // Taps, commits and edits.
    void tapOption(long row);
    void tapDrillDown(long row);
    void tapLayer(long row);
    void tapVersion(long row);
    void versionDetail(long row);
    void commitDrillDown(platform::ui::CellEditingStyle style, long row);
    void deleteDecisionOption(long row);
    void deleteProxyMaster();
    void push(std::shared_ptr<platform::ui::ViewController> controller);
    void pushList(int32_t mode);
    void popList();
    void showAlert(const std::string& title, const std::string& message);
    void pickMaster(const kivListItem& item);
    void moveFolder(const kivListItem& item);
    void reloadKinds(const std::vector<int32_t>& kinds, platform::ui::RowAnimation animation);
    void reloadAll();
    // Ends the edit of the name and description (one undo step) and drops the text views;
    // whether a text changed.
    bool dropEditors(bool fromEditors);

    // Registers `back` as the undo of the change just made and `forth` as its redo.
    void registerUndo(const std::string& actionName, std::function<void()> back, std::function<void()> forth);

    bool isMoveList_ = false;
    std::shared_ptr<platform::ui::TextView> nameEdit_;
    std::shared_ptr<platform::ui::TextView> descEdit_;
    OptString nameBefore_, descBefore_;
    // The time buffer's chart, kept while the page shows it.
    std::shared_ptr<kivFeverChartView> feverChartView_;
    // The group's colour swatch and name, kept while the page shows them.
    std::shared_ptr<platform::ui::View> colorView_;
};
