/*
 * Shows the named colours as a grid and turns a touch into a colour choice. setSize works out
 * columns, rows and cell size, and both drawRect and indexAt rely on these numbers, so the drawn
 * cell and the touched cell agree. touchesBegan passes the entry found to the weakly held
 * controller.
 */
#include "objects/screens/kivColorPaletteView.h"

#include <cmath>

#include "objects/screens/NamedColors.h"
#include "objects/screens/kivColorSelectionController.h"
#include "platform/graphics/Context.h"
#include "platform/ui/views/Touch.h"

using platform::Rect;
using platform::gfx::Color;

std::shared_ptr<kivColorPaletteView> kivColorPaletteView::create(const std::weak_ptr<kivColorSelectionController>& controller,
                                                                 platform::Size size) {
    if (controller.expired()) return nullptr;
    auto view = std::make_shared<kivColorPaletteView>();
    view->controller_ = controller;
    view->setBackgroundColor(Color::clear());
    view->setSize(size);
    return view;
}

// For 320 by 480 there are 8 columns of 40 and, as 140 = 17 * 8 + 4, 18 rows. They need 540
// points, more than 480, so the cells stay 30 high and the frame becomes 320 by 540. At a height
// of 600 each row would stretch to 33.3.
void kivColorPaletteView::setSize(platform::Size size) {
    const auto count = static_cast<int64_t>(kNamedColorCount);
    // Too narrow for one column still gets one, so nothing below divides by zero.
    columns_ = std::max<int64_t>(1, static_cast<int64_t>(size.width) / static_cast<int64_t>(kCellWidth));
    cellWidth_ = size.width / columns_;
    rows_ = count / columns_ + (count % columns_ != 0 ? 1 : 0);
    cellHeight_ = rows_ * kCellHeight < size.height ? size.height / rows_ : kCellHeight;
    // The frame is set from the grid, not from `size`, so it can be taller than asked; its origin
    // returns to 0, 0.
    setFrame({0, 0, cellWidth_ * columns_, cellHeight_ * rows_});
}

void kivColorPaletteView::drawRect(platform::gfx::Context& ctx, const Rect& dirty) {
    const auto& colors = namedColors();
    std::size_t index = 0;
    for (int64_t i = 0; i < rows_; ++i) {
        for (int64_t j = 0; j < columns_; ++j) {
            Rect cell{j * cellWidth_, i * cellHeight_, cellWidth_, cellHeight_};
            // The index only advances while colours remain, so the cells left in the last row fall
            // through to the crossed-out drawing.
            if (index < colors.size()) {
                const auto& c = colors[index++];
                ctx.setFillColor(Color::rgba(c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1));
                ctx.fillRect(cell);
                continue;
            }
            ctx.setFillColor(Color::white(1));
            ctx.fillRect(cell);
            Rect mark{cell.x + 5, cell.y + 5, cell.width - 10, cell.height - 10};
            ctx.setStrokeColor(Color::rgba(0, 0, 0, 0.3));
            ctx.setLineWidth(0.5);
            ctx.beginPath();
            ctx.moveTo(mark.x, mark.y);
            ctx.lineTo(mark.x + mark.width, mark.y + mark.height);
            ctx.moveTo(mark.x + mark.width, mark.y);
            ctx.lineTo(mark.x, mark.y + mark.height);
            ctx.stroke();
            ctx.strokeRect(mark);
        }
    }
}

int64_t kivColorPaletteView::indexAt(platform::Point p) const {
    // Negative values must go first: the casts below cut towards zero, so x = -10 would otherwise
    // count as column 0.
    if (p.x < 0 || p.y < 0 || cellWidth_ <= 0 || cellHeight_ <= 0) return -1;
    auto column = static_cast<int64_t>(p.x / cellWidth_);
    auto row = static_cast<int64_t>(p.y / cellHeight_);
    // Without this, a point right of the grid would hit the next row: column 8 of row 0 would give
    // index 8. Rows need no such test, since below the grid the index is past the last colour.
    if (column >= columns_) return -1;
    int64_t index = column + columns_ * row;
    return index < static_cast<int64_t>(kNamedColorCount) ? index : -1;
}

void kivColorPaletteView::touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) {
    auto touch = touches.anyObject();
    auto controller = controller_.lock();
    if (!touch || !controller) return;
    int64_t index = indexAt(touch->locationInView(this));
    if (index < 0) return;  // an empty cell
    const auto& c = namedColors()[static_cast<std::size_t>(index)];
    controller->setColorName(c.name, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}
