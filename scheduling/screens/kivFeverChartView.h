#pragma once
// A view that shows one fever chart on white (the inspector's page of a time buffer).
#include <memory>

#include "platform/ui/views/View.h"
#include "scheduling/analysis/kivFeverChart.h"

class kivFeverChartView : public platform::ui::View {
public:
    explicit kivFeverChartView(const platform::Rect& frame = {});

    const std::shared_ptr<kivFeverChart>& feverChart() const { return feverChart_; }
    void setFeverChart(const std::shared_ptr<kivFeverChart>& chart) { feverChart_ = chart; }

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    std::shared_ptr<kivFeverChart> feverChart_;
};
