#pragma once
// Adds a rounded-rectangle sub-path to the context's current path: a move to (x + r, y) and
// four quarter arcs clockwise on screen. It neither begins a new path nor closes this one.
namespace platform::gfx {
class Context;
}

void kivRoundedRectPath(platform::gfx::Context& ctx, double x, double y, double w, double h, double r);
