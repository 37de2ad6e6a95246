#pragma once
// Blocks of the content layout drawn from an object's public state, at the layout's cursor.
namespace platform::gfx {
class Context;
}
class kivObject;

// The location allocation rows (the object's own allocation and its destination); YES when a
// row was drawn. `separator`: a row block above was drawn, so a thin line divides them.
bool drawAllocationRows(kivObject& object, platform::gfx::Context& ctx, double x, double& y, double w, double& h,
                        double lh, int& dropped, bool separator);
