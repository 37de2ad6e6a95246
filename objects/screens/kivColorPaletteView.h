#pragma once
// The grid of the named colours: as many 40-point columns as the width holds (at least one),
// rows of at least 30 points stretched to fill the height, filled row by row in palette
// order; the cells after the last colour are white and crossed out. A tap on a colour hands
// it to the controller.
#include <cstdint>
#include <memory>

#include "platform/ui/views/View.h"

class kivColorSelectionController;

class kivColorPaletteView : public platform::ui::View {
public:
    static constexpr double kCellWidth = 40;
    static constexpr double kCellHeight = 30;

    // None without a controller.
    static std::shared_ptr<kivColorPaletteView> create(const std::weak_ptr<kivColorSelectionController>& controller,
                                                       platform::Size size);

    // Lays the grid out for `size` and sizes the view to it.
    void setSize(platform::Size size);
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

    std::shared_ptr<kivColorSelectionController> controller() const { return controller_.lock(); }
    void setController(std::weak_ptr<kivColorSelectionController> c) { controller_ = std::move(c); }
    int64_t rows() const { return rows_; }
    int64_t columns() const { return columns_; }
    double cellWidth() const { return cellWidth_; }
    double cellHeight() const { return cellHeight_; }
    // The palette entry under a point of the view, or -1 (an empty cell, or outside).
    int64_t indexAt(platform::Point p) const;

private:
    std::weak_ptr<kivColorSelectionController> controller_;
    int64_t rows_ = 0;
    int64_t columns_ = 0;
    double cellWidth_ = kCellWidth;
    double cellHeight_ = kCellHeight;
};
