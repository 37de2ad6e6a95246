/*
 * Backs a table with vectors of sections and rows, so a test describes a screen as data and edits
 * it in place. The data source methods read `data` anew on each call. The methods that report
 * selection, editing and moves append a line to `log`, and optional hooks let a test change the
 * answers; an unset hook means a plain default. Editing `data` does not tell the table anything,
 * so a test must follow it with a reload or matching row updates.
 */
#pragma once
// A table screen driven by plain data, logging what the table tells it.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/views/Label.h"

namespace uitest {

// Tests fill this with braces, so the order of the fields matters. {"Start", "Mon 9:00"} gives a
// Value1 row with no accessory and the default height.
struct RowData {
    std::string text;
    std::string detail;
    platform::ui::CellStyle style = platform::ui::CellStyle::Value1;
    platform::ui::AccessoryType accessory = platform::ui::AccessoryType::None;
    double height = 0;  // 0: the table's default
};

// An empty optional means that the section has no title there, which is not the same as an empty
// string.
struct SectionData {
    std::optional<std::string> header, footer;
    std::vector<RowData> rows;
};

// Counts from 0: ("Row", 3) gives "Row 0" to "Row 2", and a count of 0 gives a section without
// rows. The rows are Default style, not the Value1 that RowData starts with.
inline SectionData numberedSection(const std::string& prefix, int count, std::optional<std::string> header = {}) {
    SectionData s;
    s.header = std::move(header);
    for (int i = 0; i < count; ++i) s.rows.push_back({prefix + " " + std::to_string(i), "", platform::ui::CellStyle::Default});
    return s;
}

class ListScreen : public platform::ui::TableViewController {
public:
    using IndexPath = platform::ui::IndexPath;
    using TableView = platform::ui::TableView;

    explicit ListScreen(std::vector<SectionData> data, platform::ui::TableViewStyle style = platform::ui::TableViewStyle::Grouped)
        : TableViewController(style), data(std::move(data)) {}

    std::vector<SectionData> data;
    std::vector<std::string> log;
    std::function<std::optional<IndexPath>(const IndexPath&)> willSelect;
    std::function<platform::ui::CellEditingStyle(const IndexPath&)> editingStyle;
    std::function<IndexPath(const IndexPath&, const IndexPath&)> moveTarget;
    bool deletes = false;  // commits delete by removing the row
    bool movable = false;
    // Read only when a cell is made, so it has to be set before the list is first shown; cells
    // that already exist never gain a badge.
    bool badges = false;  // each cell gets a tagged label of the screen's own
    int cellsMade = 0;

    long numberOfSections(TableView&) override { return static_cast<long>(data.size()); }
    long numberOfRows(TableView&, long section) override { return static_cast<long>(data[section].rows.size()); }
    std::optional<std::string> titleForHeader(TableView&, long s) override { return data[s].header; }
    std::optional<std::string> titleForFooter(TableView&, long s) override { return data[s].footer; }

    std::shared_ptr<platform::ui::TableViewCell> cellForRow(TableView& table, const IndexPath& ip) override {
        const RowData& row = data[ip.section].rows[ip.row];
        // A cell is built for one style, so the style is part of the identifier. With a shared
        // identifier a Subtitle row could be handed a cell laid out as Value1.
        std::string id = "row" + std::to_string(static_cast<int>(row.style));
        auto cell = table.dequeueReusableCell(id);
        if (!cell) {
            ++cellsMade;
            cell = std::make_shared<platform::ui::TableViewCell>(row.style, id);
            if (badges) {
                // A screen's own subview, refilled on every use.
                auto badge = std::make_shared<platform::ui::Label>(platform::Rect{200, 4, 60, 20});
                badge->setTag(45);
                cell->contentView().addSubview(badge);
            }
        }
        // Text, detail and accessory are written on each use, even when empty, since a cell from
        // the pool may still hold what its previous row put there.
        cell->textLabel().setText(row.text);
        // The pointer can be null, in which case the row's detail is simply not shown.
        if (auto* d = cell->detailTextLabel()) d->setText(row.detail);
        cell->setAccessoryType(row.accessory);
        // Finds nothing when the cell was made without a badge, and the cast then yields null and
        // the line does nothing.
        if (auto* badge = dynamic_cast<platform::ui::Label*>(cell->viewWithTag(45))) badge->setText("#" + std::to_string(ip.row));
        return cell;
    }

    // Zero or less becomes an empty optional, which leaves the height to the table.
    std::optional<double> heightForRow(TableView&, const IndexPath& ip) override {
        double h = data[ip.section].rows[ip.row].height;
        return h > 0 ? std::optional<double>(h) : std::nullopt;
    }
    // The answer decides what gets selected: the same path accepts, an empty optional refuses and
    // another path redirects. The log names the row that was asked about, not the one returned.
    std::optional<IndexPath> willSelectRow(TableView&, const IndexPath& ip) override {
        log.push_back("willSelect " + ip.description());
        return willSelect ? willSelect(ip) : std::optional<IndexPath>(ip);
    }
    void didSelectRow(TableView&, const IndexPath& ip) override {
        log.push_back("didSelect " + ip.description());
        if (onSelect) onSelect(ip);
    }
    std::function<void(const IndexPath&)> onSelect;
    void didDeselectRow(TableView&, const IndexPath& ip) override { log.push_back("didDeselect " + ip.description()); }
    void accessoryButtonTapped(TableView&, const IndexPath& ip) override { log.push_back("accessory " + ip.description()); }
    // Without a hook each row offers Delete, even while `deletes` is false; it is supportsCommit
    // that then keeps a swipe from showing the button.
    platform::ui::CellEditingStyle editingStyleForRow(TableView& t, const IndexPath& ip) override {
        return editingStyle ? editingStyle(ip) : platform::ui::CellEditingStyle::Delete;
    }
    bool supportsCommit() const override { return deletes; }
    void commitEditingStyle(TableView& table, platform::ui::CellEditingStyle style, const IndexPath& ip) override {
        log.push_back(std::string(style == platform::ui::CellEditingStyle::Delete ? "delete " : "insert ") + ip.description());
        if (deletes && style == platform::ui::CellEditingStyle::Delete) {
            // The data changes before the table hears of it, because the table checks its row
            // count against the data source when told. An insert is only logged and leaves the
            // data alone.
            data[ip.section].rows.erase(data[ip.section].rows.begin() + ip.row);
            table.deleteRows({ip});
        }
    }
    bool canMoveRow(TableView&, const IndexPath&) override { return movable; }
    IndexPath targetIndexPathForMove(TableView&, const IndexPath& from, const IndexPath& proposed) override {
        return moveTarget ? moveTarget(from, proposed) : proposed;
    }
    void moveRow(TableView&, const IndexPath& from, const IndexPath& to) override {
        log.push_back("move " + from.description() + " " + to.description());
        // Copied first, since the erase destroys the original. `to` counts positions after the
        // removal: moving row 0 of A 0, A 1, A 2 to 2 leaves A 1, A 2 and then inserts at the end,
        // giving A 1, A 2, A 0.
        RowData row = data[from.section].rows[from.row];
        data[from.section].rows.erase(data[from.section].rows.begin() + from.row);
        data[to.section].rows.insert(data[to.section].rows.begin() + to.row, row);
    }
    void willBeginEditingRow(TableView&, const IndexPath& ip) override { log.push_back("willBeginEditing " + ip.description()); }
    void didEndEditingRow(TableView&, const std::optional<IndexPath>& ip) override {
        // The table may report the end of editing without a row, which is logged as "-".
        log.push_back("didEndEditing " + (ip ? ip->description() : std::string("-")));
    }
};

}  // namespace uitest
