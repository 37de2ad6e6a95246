/*
 * Turns an object's input and output links into two table sections and carries out the deletion of
 * a link. model() builds the rows, and their closures lead back into commitRow, openPort and
 * addNewLink. A deletion is addressed by section and index, so deleteLinkAt reads the lists again
 * and checks the range before it changes anything. Deletion and restoring register each other on
 * the host's undo manager, which is what lets undo and redo alternate. The edit hooks just reload
 * both sections, because add rows and delete controls follow from isEditing() when the model is
 * built.
 */
#include "inspector/kivLinksPageDelegate.h"

#include "core/ShownName.h"
#include "core/Vocabulary.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivCardPortController.h"
#include "inspector/kivCardPortObjectController.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/NavigationController.h"

using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;

namespace links_page {

constexpr const char* kUndoActionName = "deleting link";
constexpr long kInputs = 0;
constexpr long kOutputs = 1;

// Declared ahead because the two functions register each other.
void registerRestore(platform::UndoManager* undo, std::weak_ptr<kivDiagramm> diagramm, std::shared_ptr<kivLink> link,
                     std::weak_ptr<kivCardDelegate> host);

// Deletes the link as the page does (for a redo) and registers its undo again.
void registerDelete(platform::UndoManager* undo, std::weak_ptr<kivDiagramm> diagramm, std::shared_ptr<kivLink> link,
                    std::weak_ptr<kivCardDelegate> host) {
    // The diagram and the host are held weakly, so an undo entry does not keep them alive. The
    // link is held strongly, because once it is deleted this entry may be its last owner.
    undo->registerUndo(link.get(), [undo, diagramm, link, host] {
        auto d = diagramm.lock();
        // With the diagram gone nothing is done and no counterpart is registered, so the chain
        // ends here.
        if (!d) return;
        auto h = host.lock();
        if (h) h->linkWillDeleted(link);
        d->deleteLink(link);
        registerRestore(undo, diagramm, link, host);
        if (h) h->update();
    });
}

// The inverse of a deletion: the link back in its diagram on its own layer (a new row at the
// next save), its target and the completion checked again.
void registerRestore(platform::UndoManager* undo, std::weak_ptr<kivDiagramm> diagramm, std::shared_ptr<kivLink> link,
                     std::weak_ptr<kivCardDelegate> host) {
    undo->registerUndo(link.get(), [undo, diagramm, link, host] {
        auto d = diagramm.lock();
        if (!d) return;
        // Read before addNewLink and set again after it, so the link gets back its old layer
        // whatever adding it assigns. The value is read when the undo runs, so a deleted link must
        // keep its layer while it waits here.
        const uint64_t layer = link->layer();
        d->addNewLink(link);
        link->setLayer(layer);
        link->setIsNeedSave(true);
        registerDelete(undo, diagramm, link, host);
        if (auto h = host.lock()) h->update();
    });
    // Set here and not in registerDelete, so the name is given on the first deletion and again
    // after each redo.
    undo->setActionName(kUndoActionName);
}

}  // namespace links_page

kivLinksPageDelegate::kivLinksPageDelegate(std::weak_ptr<PageInspector> inspector)
    : kivInspectorPageDelegate(std::move(inspector)) {}

InspectorPageModel kivLinksPageDelegate::model() {
    InspectorPageModel m(2);
    m[links_page::kInputs].header = platform::localized("Inputs");
    m[links_page::kInputs].headerHeight = kInputsHeaderHeight;
    m[links_page::kOutputs].header = platform::localized("Outputs");
    auto obj = object();
    // Without an object, or for a group, both sections keep their headers but have no rows, not
    // even "None".
    if (!obj || obj->kivType() == ObjectTypeGroup) return m;

    const bool canEdit = isCanEdit();
    // Opening a port needs only an editable card; deleting and adding also need the table in
    // editing mode.
    const bool adding = canEdit && isEditing();
    for (long section : {links_page::kInputs, links_page::kOutputs}) {
        const bool inputs = section == links_page::kInputs;
        const auto links = inputs ? obj->inputsFull() : obj->outputsFull();
        auto& rows = m[static_cast<std::size_t>(section)].rows;
        for (std::size_t i = 0; i < links.size(); ++i) {
            const auto& link = links[i];
            // linkRow works out the same condition for the arrow. Keep the two alike, or a row
            // shows an arrow without reacting to a tap, or the reverse.
            const bool opens = link->linkClass() != LinkClassDescription && canEdit;
            InspectorRow row = linkRow(*link, inputs, canEdit);
            row.canEdit = adding;
            row.editingStyle = CellEditingStyle::Delete;
            const long index = static_cast<long>(i);
            // The closure carries the position and not the link, and deleteLinkAt looks the link
            // up again when it runs.
            row.commit = [this, section, index](CellEditingStyle style) { commitRow(style, section, index); };
            if (opens) row.select = [this, link] { openPort(link); };
            rows.push_back(std::move(row));
        }
        InspectorRow last;
        last.reuseIdentifier = LinksPageCellIdentifier;
        last.selectionStyle = platform::ui::CellSelectionStyle::None;
        last.height = kRowHeight;
        if (adding) {
            last.text = platform::localized(inputs ? "Add new input" : "Add new output");
            last.textColor = platform::gfx::Color::black();
            last.accessory = last.editingAccessory = AccessoryType::DisclosureIndicator;
            last.canEdit = true;
            last.editingStyle = CellEditingStyle::Insert;
            // The add row follows the links: with 3 links they take rows 0 to 2 and it is row 3.
            // Its index is passed along, but an insertion uses only the section.
            const long index = static_cast<long>(links.size());
            last.commit = [this, section, index](CellEditingStyle style) { commitRow(style, section, index); };
            last.select = [this, inputs] { addNewLink(inputs ? kNewInput : kNewOutput); };
            rows.push_back(std::move(last));
        } else if (links.empty()) {
            // Reached only outside editing with no links; a list that has links gets no closing
            // row then.
            last.text = platform::localized("None");
            last.textColor = platform::gfx::Color::white(2.0 / 3.0);
            rows.push_back(std::move(last));
        }
    }
    return m;
}

void kivLinksPageDelegate::reloadLists() {
    // Must run after the table's editing state has changed, since the new rows are built from
    // isEditing().
    if (auto* table = tableView())
        table->reloadSections({links_page::kInputs, links_page::kOutputs}, platform::ui::RowAnimation::Fade);
}

void kivLinksPageDelegate::startEdit() { reloadLists(); }
void kivLinksPageDelegate::saveEdited() { reloadLists(); }
void kivLinksPageDelegate::cancelEdited() { reloadLists(); }

// Insertion takes its direction from the section alone; deletion needs the row as well.
void kivLinksPageDelegate::commitRow(CellEditingStyle style, long section, long row) {
    if (!object()) return;
    if (style == CellEditingStyle::Insert) addNewLink(section == links_page::kInputs ? kNewInput : kNewOutput);
    if (style == CellEditingStyle::Delete) deleteLinkAt(section, row);
}

InspectorRow kivLinksPageDelegate::linkRow(kivLink& link, bool inputs, bool canEdit) {
    const auto& end = inputs ? link.from() : link.to();
    const bool opens = link.linkClass() != LinkClassDescription && canEdit;
    InspectorRow row;
    // A link without that end reads empty; an unnamed end reads as its type, in grey.
    const ShownName name = end ? shownName(*end) : ShownName{};
    row.text = name.text;
    row.textColor = name.color(platform::gfx::Color::black());
    row.detail = link.linkClassDescription();
    // An input shows the image of the link's own port, while outputs share one fixed image.
    row.image = inputs ? kivLink::imageForPort(link.port()) : "port.png";
    row.accessory = row.editingAccessory = opens ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    row.reuseIdentifier = LinksPageCellIdentifier;
    row.selectionStyle = platform::ui::CellSelectionStyle::None;
    row.height = kRowHeight;
    return row;
}

void kivLinksPageDelegate::deleteLink(const std::shared_ptr<kivCardDelegate>& host, const std::shared_ptr<kivDiagramm>& diagramm,
                                      const std::shared_ptr<kivLink>& link) {
    if (!host || !diagramm || !link) return;
    host->linkWillDeleted(link);
    diagramm->deleteLink(link);
    if (auto* undo = host->undoManager()) links_page::registerRestore(undo, diagramm, link, host);
    host->update();
}

void kivLinksPageDelegate::deleteLinkAt(long section, long row) {
    auto obj = object();
    auto host = kivDelegate();
    auto diagramm = host ? host->diagramm() : nullptr;
    if (!obj || !diagramm) return;
    // The same lists in the same order as in model(), so a row index from the table matches an
    // index here.
    const auto links = section == links_page::kInputs ? obj->inputsFull() : obj->outputsFull();
    if (row < 0 || row >= static_cast<long>(links.size())) return;
    const auto link = links[static_cast<std::size_t>(row)];
    // Counted before the deletion, because the choice of table animation below depends on how many
    // links there were. With 3 links one row is removed; with 1 the section is rebuilt.
    const std::size_t count = links.size();

    deleteLink(host, diagramm, link);
    auto* table = tableView();
    if (table == nullptr) return;
    // The last link of a list gives way to its add or "None" row.
    if (count < 2)
        table->reloadSections({section}, platform::ui::RowAnimation::Fade);
    else
        table->deleteRows({{section, row}}, platform::ui::RowAnimation::Fade);
}

void kivLinksPageDelegate::openPort(const std::shared_ptr<kivLink>& link) {
    auto* nav = navigationController();
    // Checked again at the tap, because the card may have been locked since the row was built.
    if (nav == nullptr || !object() || !isCanEdit()) return;
    nav->pushViewController(std::make_shared<kivCardPortController>(link, kivDelegate()), true);
}

void kivLinksPageDelegate::addNewLink(int32_t direction) {
    auto* nav = navigationController();
    if (nav == nullptr) return;
    nav->pushViewController(std::make_shared<kivCardPortObjectController>(direction == kNewInput, kivDelegate()), true);
}
