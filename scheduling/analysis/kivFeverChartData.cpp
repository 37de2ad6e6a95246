/*
 * Appends points to a series, creating the list at the first one and widening the value range as
 * needed.
 */
#include "scheduling/analysis/kivFeverChartData.h"

void kivFeverChartData::addItem(const std::shared_ptr<kivFeverChartDataItem>& item) {
    if (!item) return;
    if (item->value() < minValue_) minValue_ = item->value();
    if (item->value() > maxValue_) maxValue_ = item->value();
    if (!items_) {
        items_.emplace();
        items_->reserve(10);
    }
    items_->push_back(item);
}
