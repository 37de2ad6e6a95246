#pragma once
// A strip of role pictograms on a rounded grey ground. Its width follows the number of
// pictograms the mask needs: 20 pt each plus 10, never under 30; origin and height stay.
#include <cstdint>

#include "platform/ui/views/View.h"

class kivLocationRolesIconView : public platform::ui::View {
public:
    explicit kivLocationRolesIconView(const platform::Rect& frame);

    uint64_t locationRoles() const { return locationRoles_; }
    void setLocationRoles(uint64_t roles);
    // The strip width for a mask.
    static double widthForRoles(uint64_t roles);

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    uint64_t locationRoles_ = 0;
};
