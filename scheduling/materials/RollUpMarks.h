#pragma once
// What a material roll-up in progress knows of the materials-changed marks above it, so that the
// marking each level's roll-up causes stops where this roll-up's own marking already went.
//
// Every level a roll-up recomposes changes its parent object's usages, and each change marks
// the levels above up to the top (or a folder): on a chain n levels deep that is n climbs of
// up to n levels. Within one roll-up, a diagram some climb of this roll-up went through stays
// marked with everything above it, until the roll-up clears it after recomposing it:
// - the climbs of a roll-up start at the parent object of a diagram being recomposed, so they
//   pass only diagrams whose roll-up is still to finish, and the diagrams above the roll-up;
// - the roll-up clears a diagram only once everything below it is recomposed and cleared, and
//   clears nothing above where it started;
// - a diagram's clearing takes it out of what is known here.
// So a climb that reaches a known diagram that is still marked would change nothing further
// up, and ends there. Outside a roll-up nothing is known and every climb goes to the top.
class kivDiagramm;

namespace rollup_marks {

// One roll-up, for as long as it lives; roll-ups nested in it share what the outermost knows.
class RollUp {
public:
    RollUp();
    ~RollUp();
    RollUp(const RollUp&) = delete;
    RollUp& operator=(const RollUp&) = delete;
};

// YES when a climb of the running roll-up went through `d` and `d` is still marked: everything
// above it is marked too.
bool isMarkedToTop(const kivDiagramm& d);
// A climb of the running roll-up marked `d` and goes on from it to the top.
void climbedThrough(const kivDiagramm& d);
// `d`'s mark was cleared.
void cleared(const kivDiagramm& d);

// Whether climbs may end early (YES); the tests compare both ways. A class-wide switch, reset
// with the process state.
bool isStopAtMarked();
void setStopAtMarked(bool v);

}  // namespace rollup_marks
