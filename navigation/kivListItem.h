#pragma once
// One read-only row of the outline list, built from a result row of the object query joined
// twice with the timings, and the class operations that load, flatten and select the rows.
//
// Invariant: an array handed out by a loader is in display order: every row follows its
// parent (the row that opens its diagram) at exactly one level deeper, and siblings are in
// `compare` order. Display bits of `flags` (1 filtered, 2 hidden, 4 collapsed, 16 found)
// are never read from the object's own flags.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Vocabulary.h"
#include "platform/foundation/geometry/Geometry.h"

class kivWorkResource;
namespace platform {
class Statement;
}

class kivListItem {
public:
    // Display bits of `flags`.
    static constexpr int64_t kFiltered = 1;
    static constexpr int64_t kHidden = 2;
    static constexpr int64_t kCollapsed = 4;
    static constexpr int64_t kFound = 16;
    static constexpr int64_t kDisplayBits = kFiltered | kHidden | kCollapsed | kFound;
    static constexpr int64_t kSystemObject = 128;
    static constexpr size_t kMaxWorkResources = 10;

    struct Assignment {
        int64_t workResource = 0;
        int64_t addType = 0;     // the CalendarAddMode
        float units = 0;
        int64_t originType = 0;  // the assignment's subtype
        std::weak_ptr<kivWorkResource> resource;  // not owned; loaders leave it empty
    };

    // A new row: every number 0, no texts, dates or assignments. Pickers hand over rows made
    // from identifiers alone (an empty row, kivID 0, for "new" or "root").
    kivListItem(uint64_t kivID = 0, uint64_t diagrammID = 0, uint64_t drillDownID = 0)
        : kivID(kivID), diagrammID(diagrammID), drillDownID(drillDownID) {}

    using Item = std::shared_ptr<kivListItem>;
    using List = std::vector<Item>;

    // ---- loaders (main thread; each statement under the database lock) ----
    static List allList();
    static List briefList();
    static List mainList();
    static List diagrammList(uint64_t diagrammID);
    static List resourceList(int64_t workResourceID);
    // The one query behind every loader (the object joined with its real and plan timing).
    static const char* rowsSql();
    // A row from the statement's current result row; nothing without a statement.
    static Item loadFrom(platform::Statement* st);
    // Inserts `item` into `list`, which is already in display order. The loaders place all their
    // rows through one ListFlattener instead, which does the same without a walk per row.
    static void addItem(const Item& item, List& list);
    static void addAssignmentsTo(List& list);
    static Item itemFrom(const List& list, uint64_t kivID);

    // -1 when this row comes first, 1 otherwise; never 0.
    int compare(const kivListItem& other) const;
    void addWorkResource(const Assignment& entry);

    int64_t indentLevel = 0;
    int32_t kivType = 0;
    std::string name;
    std::string description;
    int64_t flags = 0;
    platform::Point point{};
    uint64_t kivID = 0;
    uint64_t diagrammID = 0;
    uint64_t drillDownID = 0;
    uint64_t timingID = 0;
    OptDate start, end;
    float progress = 0;
    bool isStopped = false;
    uint64_t planTimingID = 0;
    OptDate planStart, planEnd;
    float planProgress = 0;
    bool isPlanStopped = false;
    bool isOpenDiagramm = false;
    int64_t workResourcesCount = 0;
    // Kept beside the row, and only for rows that have some: most rows have none, and a
    // whole store's rows are made at once (their memory is fresh pages to fault in).
    std::vector<Assignment> workResources;
    int64_t index = 0;

    bool opensDiagramm() const { return drillDownID != 0; }
};
