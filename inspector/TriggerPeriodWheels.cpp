/*
 * Fills a four-wheel picker from a trigger's delay and writes the user's picks back to the
 * trigger. setWheels carries values from the trigger to the wheels, didSelectRow the other way,
 * and the two use the same row numbering. Each stored edit, the fire date included, ends in
 * triggerEdited. The object itself is not held here: a pick reaches it through a weak pointer to
 * the host.
 */
#include "inspector/TriggerPeriodWheels.h"

#include <cmath>

#include "core/kivObject.h"
#include "execution/kivTrigger.h"
#include "inspector/kivCardDelegate.h"
#include "platform/graphics/Font.h"
#include "platform/ui/views/Label.h"

using platform::ui::PickerView;

TriggerPeriodWheels::TriggerPeriodWheels(std::weak_ptr<kivCardDelegate> host, std::function<void()> changed)
    : host_(std::move(host)), changed_(std::move(changed)) {}

void TriggerPeriodWheels::setWheels(PickerView& picker, const kivObject& trigger, bool animated) {
    const double cut = std::trunc(static_cast<double>(trigger.objectPeriodLenght()));
    // The cap is tested before the cast, because a double too large for int64_t has no defined
    // conversion. A length of 47.9 gives 47 and rows 0, 4, 7; a negative one gives 0.
    const int64_t length = cut > kLongestShown ? kLongestShown : (cut < 0 ? 0 : static_cast<int64_t>(cut));
    picker.selectRow((length / 100) % 10, 0, animated);
    picker.selectRow((length / 10) % 10, 1, animated);
    picker.selectRow(length % 10, 2, animated);
    const int32_t unit = trigger.objectPeriodType();
    // Unit codes start at 1 and rows at 0, so code 3 selects row 2.
    if (unit >= 1 && unit <= kUnitRows) picker.selectRow(unit - 1, kUnitWheel, animated);
}

void TriggerPeriodWheels::triggerEdited(kivObject& trigger) {
    trigger.setIsNeedSave(true);
    // Every object is marked for saving, but only a kivTrigger has runs to re-check.
    if (auto* t = dynamic_cast<kivTrigger*>(&trigger)) t->checkTriggerFull();
}

void TriggerPeriodWheels::storeDate(kivObject& trigger, const OptDate& date) {
    trigger.setObjectDate(date);
    triggerEdited(trigger);
}

long TriggerPeriodWheels::numberOfRows(PickerView&, long component) {
    if (component == kUnitWheel) return kUnitRows;
    return component >= 0 && component < kUnitWheel ? 10 : 0;
}

double TriggerPeriodWheels::widthForComponent(PickerView&, long component) { return component == kUnitWheel ? 120 : 40; }

std::shared_ptr<platform::ui::View> TriggerPeriodWheels::viewForRow(PickerView& picker, long row, long component,
                                                                    std::shared_ptr<platform::ui::View> reusing) {
    auto label = std::dynamic_pointer_cast<platform::ui::Label>(reusing);
    if (!label) {
        // Font, size and alignment are set only here; a reused label keeps them and just gets new
        // text.
        label = std::make_shared<platform::ui::Label>(platform::Rect{0, 0, widthForComponent(picker, component), kRowHeight});
        label->setTextAlignment(platform::gfx::TextAlignment::Center);
        label->setBackgroundColor(platform::gfx::Color::clear());
        label->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        label->setFont(component == kUnitWheel ? platform::gfx::Font::systemFont(18)
                                               : platform::gfx::Font::boldSystemFont(30));
    }
    label->setText(component == kUnitWheel ? kivObject::periodTypeString(static_cast<int32_t>(row + 1), false)
                                           : std::to_string(row));
    return label;
}

void TriggerPeriodWheels::didSelectRow(PickerView& picker, long row, long component) {
    auto host = host_.lock();
    auto obj = host ? host->object() : nullptr;
    if (!obj) return;
    if (component == kUnitWheel) {
        obj->setObjectPeriodType(static_cast<int32_t>(row + 1));
        // Showing the stored values again brings the digit wheels back in line with the length,
        // which this branch leaves alone.
        setWheels(picker, *obj, true);
    } else {
        // The picked row is just one digit, so the length is read from all three wheels: 0, 4, 7
        // gives 47. If a delay of 1234 is shown as 999 and the tens wheel goes to 5, 959 is
        // stored.
        const long length = 100 * picker.selectedRow(0) + 10 * picker.selectedRow(1) + picker.selectedRow(2);
        obj->setObjectPeriodLenght(static_cast<float>(length));
        if (obj->objectPeriodLenght() == 0) {
            obj->setObjectPeriodLenght(1);
            picker.selectRow(1, 2, true);
        }
    }
    triggerEdited(*obj);
    // Called last, so the card refreshes from values already stored and checked.
    if (changed_) changed_();
}
