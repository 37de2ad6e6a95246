/*
 * Feeds the list-order picker with numbers and writes the settled one back. Each call asks the
 * host anew for its object and that object's diagram, so nothing is cached between calls and a
 * host that has gone is handled like a missing object.
 */
#include "navigation/kivListOrderWheel.h"

#include "core/kivDiagramm.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/views/Label.h"

namespace listorderwheel {

namespace {
constexpr long kRowsWithoutDiagram = 10;
constexpr double kFontSize = 23;
}  // namespace

long Wheel::numberOfRows(platform::ui::PickerView&, long) {
    auto h = host_.lock();
    auto obj = h ? h->object() : nullptr;
    auto d = obj ? obj->diagramm() : nullptr;
    // A diagram of 7 objects gives 8 rows, 0 to 7, so the row index is itself the number.
    return d ? static_cast<long>(d->kivObjects().size()) + 1 : kRowsWithoutDiagram;
}

std::shared_ptr<platform::ui::View> Wheel::viewForRow(platform::ui::PickerView&, long row, long,
                                                      std::shared_ptr<platform::ui::View> reusing) {
    // The cast yields null both when there is no view to reuse and when it is not a label; a new
    // label is made in either case.
    auto label = std::dynamic_pointer_cast<platform::ui::Label>(reusing);
    if (!label) {
        label = std::make_shared<platform::ui::Label>(platform::Rect{0, 0, 100, 50});
        label->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        label->setTextAlignment(platform::gfx::TextAlignment::Center);
        label->setFont(platform::gfx::Font::boldSystemFont(kFontSize));
        label->setBackgroundColor(platform::gfx::Color::clear());
    }
    label->setText(row == 0 ? platform::localized("None #") : platform::format("%li", row));
    return label;
}

void Wheel::didSelectRow(platform::ui::PickerView&, long row, long) {
    auto h = host_.lock();
    auto obj = h ? h->object() : nullptr;
    auto d = obj ? obj->diagramm() : nullptr;
    if (!d) return;
    // The number is stored before the host and the callback hear of it, so both work with the new
    // order.
    d->setListOrder(row, obj);
    h->updateListOrder();
    if (picked) picked();
}

long Wheel::currentRow() const {
    auto h = host_.lock();
    auto obj = h ? h->object() : nullptr;
    return obj ? static_cast<long>(obj->listOrder()) : 0;
}

std::shared_ptr<platform::ui::PickerView> makePicker(const platform::Rect& frame, const std::shared_ptr<Wheel>& wheel) {
    auto picker = std::make_shared<platform::ui::PickerView>(frame);
    // The picker gets weak references, so the caller must keep the wheel alive.
    picker->setDataSource(std::weak_ptr<platform::ui::PickerViewDataSource>(wheel));
    picker->setDelegate(std::weak_ptr<platform::ui::PickerViewDelegate>(wheel));
    picker->setShowsSelectionIndicator(true);
    return picker;
}

}  // namespace listorderwheel
