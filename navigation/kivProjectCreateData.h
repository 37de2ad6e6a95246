#pragma once
// What the new-project wizard collects, and the one step that builds the project from it: a
// folder on the root diagram whose new drill-down holds the initial resources along the top,
// the targets along the bottom (right-aligned), and a comment in the middle joined to the
// first resource and the last target.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"

class kivDiagramm;

// One entry of the target or resource list.
class kivProjectCreateResource {
public:
    std::optional<std::string> name;
    // The list's length when the entry was added; never renumbered.
    int64_t orderNo = 0;
    // Where createProject placed the entry's object.
    platform::Rect rect{};
};

class kivProjectCreateData {
public:
    std::optional<std::string> projectName;
    std::vector<std::shared_ptr<kivProjectCreateResource>> targets;
    std::vector<std::shared_ptr<kivProjectCreateResource>> resources;
    // The size of the diagram createProject made.
    platform::Rect rect{};

    kivProjectCreateData();
    // Builds the project under the root diagram and returns its diagram (the folder's
    // drill-down); nothing when there is no root diagram to build under.
    std::shared_ptr<kivDiagramm> createProject();
};
