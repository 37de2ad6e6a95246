// A time buffer's cell in the Gantt chart's name column: its icon, the Gantt mark with its
// list number, and the share of the buffer still left in its level's colour.
#include <string>

#include "gantt/GanttRows.h"
#include "gantt/kivGanttCacheItem.h"
#include "objects/ColorIdentifiers.h"
#include "objects/PathPainting.h"
#include "objects/kivIconView.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "scheduling/kivTimeBuffer.h"

using platform::Rect;
using platform::gfx::Context;
using platform::gfx::Font;
using platform::gfx::TextAlignment;

void ganttDrawBufferName(kivTimeBuffer& buffer, Context& ctx, double width, double top, const kivGanttCacheItem& item) {
    const double indent = static_cast<double>(item.indentLevel()) * 15;
    ctx.save();
    kivObject::setStrokeColor(ctBase, ctx);
    buffer.drawIcon(ctx, Rect{indent + 17, top + 4, 22, 22});
    kivIconView::drawIcon(iconGanttMark, ctx, Rect{indent + 48, top + 4, 22, 22});
    kivObject::setFillColor(ctBaseText, ctx);
    if (buffer.listOrder() != 0) drawCentredText(ctx, std::to_string(buffer.listOrder()), Rect{indent + 48, top + 8, 22, 18}, Font::systemFont(11));
    const float level = buffer.useLevel(item.context());
    kivObject::setFillColor(kivTimeBuffer::useLevelColorID(level), ctx);
    ctx.drawText(kivTimeBuffer::useLevelText(level), Rect{indent + 79, top + 4, width - indent - 88, 22}, Font::boldSystemFont(17),
                 ctx.fillColor(), TextAlignment::Left, platform::gfx::LineBreakMode::TruncateTail);
    ctx.restore();
}
