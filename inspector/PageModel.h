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
#include "platform/graphics/Text.h"
#include "platform/ui/views/View.h"
#include "platform/ui/tables/TableViewCell.h"

// The reuse identifier and the look of the page base's own cells.
inline constexpr const char* InspectorPageCellIdentifier = "KivInsPageCell";
inline constexpr double InspectorPageTitleFontSize = 16;

// A switch shown at the row's right; `changed` gets the new value.
struct InspectorSwitch {
    bool on = false;
    bool enabled = false;
    std::function<void(bool)> changed;
};

// A caption over a segmented control across the row; `changed` gets the chosen segment.
struct InspectorSegments {
    std::string caption;
    std::vector<std::string> titles;
    long selected = 0;
    bool enabled = false;
    std::function<void(long)> changed;
    // Where the control's top sits in the row (a row without caption puts it near the top).
    double controlTop = 30;
};

struct InspectorRow {
    std::string text;
    std::string detail;
    // Text colour; unset: the cell's own.
    std::optional<platform::gfx::Color> textColor;
    // An image by artwork name (inspectorArtwork); empty: none.
    std::string image;
    // The text keeps the font and colour of its cell style (Value2 rows).
    bool keepsStyleLook = false;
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
    // Text font: size, weight, lines (0: as many as it takes); shrinking to fit one line.
    double fontSize = InspectorPageTitleFontSize;
    bool bold = false;
    int lines = 1;
    bool shrinks = false;
    std::optional<platform::gfx::Color> detailColor;
    // Runs of their own font and colour in place of the detail text.
    std::optional<platform::gfx::AttributedText> attributedDetail;
    std::optional<InspectorSwitch> toggle;
    std::optional<InspectorSegments> segments;
    // A view the page keeps (a text view being typed in), shown over the content inset by
    // these points left and right, and top and bottom.
    std::shared_ptr<platform::ui::View> editor;
    double editorInsetX = 10, editorInsetY = 5;
    bool indentWhileEditing = true;
    bool canMove = false;
    // The detail button of the accessory was tapped.
    std::function<void()> accessoryTap;
    // A tap (after the row is deselected); unset: a tap only deselects.
    std::function<void()> select;
    // The user committed the row's editing control (delete or insert).
    std::function<void(platform::ui::CellEditingStyle)> commit;
    // A cell of another class for the row (made when none can be reused); unset: a plain one.
    std::function<std::shared_ptr<platform::ui::TableViewCell>()> makeCell;
    // Fills the row's own views (found again by tag in a reused cell) after the base filled it.
    std::function<void(platform::ui::TableViewCell&)> customize;
};

struct InspectorSection {
    std::optional<std::string> header;
    std::optional<std::string> footer;
    // Unset: the table's standard header height.
    std::optional<double> headerHeight;
    std::vector<InspectorRow> rows;
};

using InspectorPageModel = std::vector<InspectorSection>;
