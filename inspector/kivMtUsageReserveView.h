#pragma once
// The reserve bar of a material usage: a grey rounded field with a bar in the colours of the
// stock warnings (first quarter red, second blue, second half black) and a black marker over
// the bar at the stock's share of the reserve. A negative share draws no marker; a share
// outside 0 to 1 stands at the nearer end.
#include "platform/ui/views/View.h"

class kivMtUsageReserveView : public platform::ui::View {
public:
    explicit kivMtUsageReserveView(const platform::Rect& frame = {});

    double reservePrec() const { return reservePrec_; }
    // Stores the share, then asks for a redraw.
    void setReservePrec(double share);

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    double reservePrec_ = -1;
};
