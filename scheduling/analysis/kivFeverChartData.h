#pragma once
// One fever-chart series: the points a buffer's consumption passes through, in time order.
// The value range always includes 0 (both bounds start there).
#include <memory>
#include <optional>
#include <vector>

#include "core/Vocabulary.h"

class kivFeverChartDataItem {
public:
    // When the point was reached.
    const OptDate& date() const { return date_; }
    void setDate(const OptDate& d) { date_ = d; }
    // The share of the buffer consumed by then (1 all of it, above 1 overdrawn).
    double value() const { return value_; }
    void setValue(double v) { value_ = v; }
    // The part of the value that this point's object added.
    double valueDiff() const { return valueDiff_; }
    void setValueDiff(double v) { valueDiff_ = v; }

private:
    OptDate date_;
    double value_ = 0, valueDiff_ = 0;
};

class kivFeverChartData {
public:
    using ItemList = std::vector<std::shared_ptr<kivFeverChartDataItem>>;

    // Ignores nothing but a null item.
    void addItem(const std::shared_ptr<kivFeverChartDataItem>& item);
    const std::optional<ItemList>& items() const { return items_; }
    size_t count() const { return items_ ? items_->size() : 0; }
    double maxValue() const { return maxValue_; }
    double minValue() const { return minValue_; }

private:
    std::optional<ItemList> items_;
    double maxValue_ = 0, minValue_ = 0;
};
