#pragma once
// What an inspector page shows, as plain values: sections of rows, each row with its texts,
// image, accessories, editing style and the actions a tap or an editing commit runs. A page
// fills this model afresh from the object on every question the table asks, so the table can
// be reloaded at any time and the page keeps no copy of the object's state.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/tables/TableViewCell.h"

// The reuse identifier and the look of the page base's own cells.
inline constexpr const char* InspectorPageCellIdentifier = "KivInsPageCell";
inline constexpr double InspectorPageTitleFontSize = 16;

struct InspectorRow {
    std::string text;
    std::string detail;
    // Text colour; unset: the cell's own.
    std::optional<platform::gfx::Color> textColor;
    // An image by artwork name (inspectorArtwork); empty: none.
    std::string image;
    platform::ui::AccessoryType accessory = platform::ui::AccessoryType::None;
    platform::ui::AccessoryType editingAccessory = platform::ui::AccessoryType::None;
    platform::ui::CellStyle style = platform::ui::CellStyle::Subtitle;
    std::string reuseIdentifier = InspectorPageCellIdentifier;
    platform::ui::CellSelectionStyle selectionStyle = platform::ui::CellSelectionStyle::Default;
    // Unset: the table's row height.
    std::optional<double> height;
    // Whether the row takes part in editing, and the control it shows then.
    bool canEdit = false;
    platform::ui::CellEditingStyle editingStyle = platform::ui::CellEditingStyle::None;
    // A tap (after the row is deselected); unset: a tap only deselects.
    std::function<void()> select;
    // The user committed the row's editing control (delete or insert).
    std::function<void(platform::ui::CellEditingStyle)> commit;
};

struct InspectorSection {
    std::optional<std::string> header;
    std::optional<std::string> footer;
    // Unset: the table's standard header height.
    std::optional<double> headerHeight;
    std::vector<InspectorRow> rows;
};

using InspectorPageModel = std::vector<InspectorSection>;
