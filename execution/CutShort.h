#pragma once
// Work a quit may cut short: the runs an import starts in the tree it reads, which the import
// drops when it is cut. Inside a Scope the run engine asks isCut() as it goes (every so many
// steps, so that asking costs next to nothing) and, once the application is quitting, leaves
// what is left undone; the import then drops the tree, so no half-run plan is ever kept.
// Outside a Scope isCut() is always NO: the runs of a user's own edits always run to their end.
namespace cutshort {

class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// Inside a Scope on this thread, and the application quitting.
bool isCut();

}  // namespace cutshort
