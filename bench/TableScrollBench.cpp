// A plain table of 10,000 rows in a 1024x768 window. One frame of scrolling (a screen's height
// in 16 frames) asks the data source only for the rows that came into view and draws the
// table's area; a change of one row draws only that row; a full redraw reloads every row on
// screen and draws the whole window.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/graphics/ImageContext.h"
#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Window.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr long kRows = 10'000;
constexpr int kFramesPerScreen = 16;

class Rows : public TableViewController {
public:
    Rows() : TableViewController(TableViewStyle::Plain) {}
    long numberOfRows(TableView&, long) override { return kRows; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& ip) override {
        auto cell = table.dequeueReusableCell("row");
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Value1, "row");
        cell->textLabel().setText("Diagram " + std::to_string(ip.row));
        cell->detailTextLabel()->setText(std::to_string(ip.row % 31 + 1) + " days");
        cell->setAccessoryType(AccessoryType::DisclosureIndicator);
        return cell;
    }
};

struct Scene {
    Scene() {
        Animations::setEnabled(false);
        window = std::make_shared<Window>(Rect{0, 0, 1024, 768});
        rows = std::make_shared<Rows>();
        window->setRootViewController(rows);
        window->makeKeyAndVisible();
        frame();
    }
    ~Scene() { window->setRootViewController(nullptr); }
    // What a host does each frame: lay out, then draw the dirty area.
    Rect frame() {
        Rect area = window->prepareForDisplay();
        window->draw(ctx, area);
        return area;
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<Rows> rows;
    gfx::ImageContext ctx{{1024, 768}, 1, true};
};

void BM_TableScrollFrame(benchmark::State& state) {
    Scene s;
    TableView& table = s.rows->tableView();
    double step = table.bounds().height / kFramesPerScreen;
    std::size_t asked = table.cellRequests();
    double drawn = 0;
    for (auto _ : state) {
        double y = table.contentOffset().y + step;
        if (y > table.maximumContentOffset().y) y = 0;
        table.setContentOffset({0, y});
        drawn += s.frame().height;
    }
    state.counters["rows_asked_per_frame"] = double(table.cellRequests() - asked) / double(state.iterations());
    state.counters["points_drawn_per_frame"] = drawn / double(state.iterations());
}
BENCHMARK(BM_TableScrollFrame)->Unit(benchmark::kMillisecond);

void BM_TableOneRowChanged(benchmark::State& state) {
    Scene s;
    TableView& table = s.rows->tableView();
    std::size_t asked = table.cellRequests();
    double drawn = 0;
    long row = 0;
    for (auto _ : state) {
        table.reloadRows({{0, row}});
        row = (row + 1) % 15;
        drawn += s.frame().height;
    }
    state.counters["rows_asked_per_frame"] = double(table.cellRequests() - asked) / double(state.iterations());
    state.counters["points_drawn_per_frame"] = drawn / double(state.iterations());
}
BENCHMARK(BM_TableOneRowChanged)->Unit(benchmark::kMillisecond);

void BM_TableFullRedraw(benchmark::State& state) {
    Scene s;
    TableView& table = s.rows->tableView();
    double step = table.bounds().height / kFramesPerScreen;
    std::size_t asked = table.cellRequests();
    for (auto _ : state) {
        double y = table.contentOffset().y + step;
        if (y > table.maximumContentOffset().y) y = 0;
        table.setContentOffset({0, y});
        table.reloadData();
        s.window->setNeedsDisplay();
        s.frame();
    }
    state.counters["rows_asked_per_frame"] = double(table.cellRequests() - asked) / double(state.iterations());
}
BENCHMARK(BM_TableFullRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
