#pragma once
// The base of every inspector page. A page is not a screen: while its tab is shown it is the
// data source and delegate of the inspector's one table, and it reaches everything else (the
// table, the card's navigation stack, the host, the edited object, the edit check and the
// delayed update) through the inspector, which owns it (PageInspector.h).
//
// A page describes what it shows as a model (PageModel.h) built afresh from the object on
// every question, and the base answers the table from that model: counts, titles, heights,
// cells, editing styles, taps and commits. A page overrides `model` and the edit hooks it
// needs; a page that overrides nothing shows one section without rows.
//
// Rules the inspector relies on: a page writes edits into the model at once, marks what it
// changed for saving and tells the host (objectChanged, updateEditedObject or the host's
// objectChangedWithDelay); it never saves. saveFields may run several times in one edit and
// must not undo or duplicate an earlier run. The base keeps no reference to the object.
#include <cstdint>
#include <memory>

#include "inspector/PageModel.h"
#include "platform/ui/tables/TableView.h"

class kivObject;
class kivCardDelegate;
class PageInspector;
namespace platform::ui {
class NavigationController;
class View;
}  // namespace platform::ui

class kivInspectorPageDelegate : public platform::ui::TableViewDataSource, public platform::ui::TableViewDelegate {
public:
    // initWithInspector: the page keeps the inspector without owning it.
    explicit kivInspectorPageDelegate(std::weak_ptr<PageInspector> inspector);
    ~kivInspectorPageDelegate() override;

    // ---- what the page reaches through the inspector ----
    bool isCanEdit() const;
    platform::ui::TableView* tableView() const;
    std::shared_ptr<kivCardDelegate> kivDelegate() const;
    platform::ui::NavigationController* navigationController() const;
    // One delayed notification of the host 0.7 s after the last call.
    void updateEditedObject();
    // The host's object, asked each time; none for a card without object.
    std::shared_ptr<kivObject> object() const;
    // The table is in editing mode.
    bool isEditing() const;

    // ---- edit hooks (the base does nothing) ----
    // After the table entered editing.
    virtual void startEdit() {}
    // At Done, after the table left editing, before the host is told.
    virtual void saveEdited() {}
    virtual void cancelEdited() {}
    // Write typed text to the model: before the page is replaced, at Done, before the card
    // closes while editing, before the inspector disappears while editing.
    virtual void saveFields() {}
    // Scrolled into sight when the keyboard has appeared.
    virtual platform::ui::View* focusView() { return nullptr; }

    std::shared_ptr<PageInspector> inspector() const { return inspector_.lock(); }
    void setInspector(std::weak_ptr<PageInspector> inspector) { inspector_ = std::move(inspector); }

    // ---- the page's model ----
    // What the page shows now; the base: one section without rows.
    virtual InspectorPageModel model();

    // ---- the table's questions, answered from the model ----
    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForFooter(platform::ui::TableView& tableView, long section) override;
    bool canEditRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void commitEditingStyle(platform::ui::TableView& tableView, platform::ui::CellEditingStyle style,
                            const platform::ui::IndexPath& indexPath) override;
    bool supportsCommit() const override { return true; }
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeader(platform::ui::TableView& tableView, long section) override;
    platform::ui::CellEditingStyle editingStyleForRow(platform::ui::TableView& tableView,
                                                      const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    bool canMoveRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    bool shouldIndentWhileEditing(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void accessoryButtonTapped(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    // Tags of the views a row puts in a cell's content view.
    static constexpr int kEditorTag = 3;
    static constexpr int kSegmentsTag = 5;
    static constexpr int kCaptionTag = 6;

protected:
    // The row of the model at the path, if there is one.
    static const InspectorRow* rowAt(const InspectorPageModel& model, const platform::ui::IndexPath& indexPath);
    void installControls(platform::ui::TableViewCell& cell, const InspectorRow& row);

private:
    std::weak_ptr<PageInspector> inspector_;
};
