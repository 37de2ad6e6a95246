#pragma once
// The Links page (tab 3): the links that enter the object (inputs) and leave it (outputs), in
// the diagram's link order. A link row opens the port card of its end; in editing mode, on a
// card that can be edited, each list ends with an add row that opens the port object picker,
// and link rows can be deleted. The page keeps no state: it reads the links afresh on every
// question. Its only change to the model is a deletion: the host hears linkWillDeleted
// before the link leaves the diagram and update after; when the host gives an undo manager
// the inverse (the link back in its diagram, on its layer) is registered there, with a redo.
#include <cstdint>
#include <memory>

#include "inspector/kivInspectorPageDelegate.h"

class kivLink;
class kivDiagramm;
class kivCardDelegate;

inline constexpr const char* LinksPageCellIdentifier = "KivCardPortCell";

class kivLinksPageDelegate : public kivInspectorPageDelegate {
public:
    static constexpr double kRowHeight = 44;
    static constexpr double kInputsHeaderHeight = 37;
    // Directions of addNewLink.
    static constexpr int32_t kNewInput = 1;
    static constexpr int32_t kNewOutput = 0;

    explicit kivLinksPageDelegate(std::weak_ptr<PageInspector> inspector);

    InspectorPageModel model() override;

    // The add rows appear or disappear.
    void startEdit() override;
    void saveEdited() override;
    void cancelEdited() override;

    // Pushes the port object picker for a new input (1) or output (0).
    void addNewLink(int32_t direction);

    // ---- shared with the single-table card ----
    // The row of one link as seen from its object (the far end, its class, its port), without
    // a tap or an editing control.
    static InspectorRow linkRow(kivLink& link, bool inputs, bool canEdit);
    // A link's deletion from a card: the host hears of it first, the diagram deletes it, its
    // undo goes on the host's undo manager (when it has one), and the host updates.
    static void deleteLink(const std::shared_ptr<kivCardDelegate>& host, const std::shared_ptr<kivDiagramm>& diagramm,
                           const std::shared_ptr<kivLink>& link);

private:
    void reloadLists();
    void commitRow(platform::ui::CellEditingStyle style, long section, long row);
    void deleteLinkAt(long section, long row);

    void openPort(const std::shared_ptr<kivLink>& link);
};
