#pragma once
// The report screen's page view: replays one stored page of the curator's prepared report.
#include <memory>

#include "platform/ui/views/View.h"

class kivReportCurator;

class kivReportView : public platform::ui::View {
public:
    kivReportView(const platform::Rect& frame, std::shared_ptr<kivReportCurator> curator);

    const std::shared_ptr<kivReportCurator>& curator() const { return curator_; }
    int64_t currentPage() const { return currentPage_; }
    // Stores the 1-based page and redraws.
    void setCurrentPage(int64_t page);

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    std::shared_ptr<kivReportCurator> curator_;
    int64_t currentPage_ = 1;
};
