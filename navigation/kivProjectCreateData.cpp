// The project builder. Geometry of the new diagram D (width W, height 824):
//   W = max(1024, 200 T + 74, 200 R + 74) for T targets and R resources;
//   resource i at (62 + 200 i, 92), left-aligned; target i at (W - 12 - 200 (T - i), 642),
//   right-aligned (the last one's right edge at W - 62); every entry 150 x 120;
//   the comment 300 x 200, centred in D inset by 12 and snapped to the grid;
//   first resource -> comment: down from the resource's bottom, across into the comment's
//   left middle; comment -> last target: from its right middle across, then down into the
//   target's top. Everything goes through the diagram's ordinary add operations.
#include "navigation/kivProjectCreateData.h"

#include <algorithm>

#include "core/AppDelegate_Base.h"
#include "core/Vocabulary.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivComment.h"
#include "objects/kivFolder.h"
#include "objects/kivResource.h"
#include "platform/foundation/text/Localization.h"

namespace project_builder {

// The user guide's page on the diagramming technique, in the application's own scheme.
constexpr const char* kProjectGuideLink = "plenvio://local/id:2.10/";
constexpr double kProjectHeight = 824;
constexpr double kEntryWidth = 150, kEntryHeight = 120, kEntryStep = 200;
constexpr double kCommentWidth = 300, kCommentHeight = 200;

std::shared_ptr<kivObject> makeProjectResource(const std::optional<std::string>& name, const platform::Rect& r) {
    auto o = std::make_shared<kivResource>();
    o->initWithName(name, r);
    return o;
}

}  // namespace project_builder

kivProjectCreateData::kivProjectCreateData() {
    targets.reserve(5);
    resources.reserve(5);
}

std::shared_ptr<kivDiagramm> kivProjectCreateData::createProject() {
    auto delegate = AppDelegate_Base::sharedDelegate();
    auto root = delegate ? delegate->rootDiagramm() : nullptr;
    if (!root) return nullptr;
    const auto R = static_cast<double>(resources.size()), T = static_cast<double>(targets.size());

    auto folder = std::make_shared<kivFolder>();
    folder->initWithName(projectName, root->safeRectForRect({62, 92, project_builder::kEntryWidth, project_builder::kEntryHeight}));
    root->addNewObject(folder);
    root->extendSize();
    folder->addDrillDownUsing(0);
    auto d = folder->haveDrillDown() ? folder->drillDown() : nullptr;
    if (!d) return nullptr;

    const double W = std::max({1024.0, project_builder::kEntryStep * T + 74, project_builder::kEntryStep * R + 74});
    rect = {0, 0, W, project_builder::kProjectHeight};
    d->setRect(rect);

    std::shared_ptr<kivObject> firstResource, lastTarget;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        resources[i]->rect = {62 + project_builder::kEntryStep * static_cast<double>(i), 92, project_builder::kEntryWidth, project_builder::kEntryHeight};
        auto o = project_builder::makeProjectResource(resources[i]->name, resources[i]->rect);
        d->addNewObject(o);
        if (!firstResource) firstResource = o;
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        targets[i]->rect = {W - 12 - project_builder::kEntryStep * (T - static_cast<double>(i)), project_builder::kProjectHeight - 62 - project_builder::kEntryHeight,
                            project_builder::kEntryWidth, project_builder::kEntryHeight};
        auto o = project_builder::makeProjectResource(targets[i]->name, targets[i]->rect);
        d->addNewObject(o);
        lastTarget = o;
    }

    auto comment = std::make_shared<kivComment>();
    comment->initWithName(std::nullopt,
                          kivObject::fitRectToGird({(W - 24 - project_builder::kCommentWidth) / 2 + 12,
                                                    (project_builder::kProjectHeight - 24 - project_builder::kCommentHeight) / 2 + 12, project_builder::kCommentWidth,
                                                    project_builder::kCommentHeight}));
    comment->setDescription(platform::localized("New project area desc"));
    comment->setLinkTitle(platform::localized("Diagramming technique"));
    comment->setIsThinLines(true);
    comment->setLinkRef(std::string(project_builder::kProjectGuideLink));
    d->addNewObject(comment);
    const platform::Rect c = comment->rect();

    if (firstResource) {
        const platform::Rect r = firstResource->rect();
        auto link = kivLink::createWithFrom(firstResource, comment);
        link->add(LinkPointStart | LinkPointVertical, {r.x + 70, r.y + r.height});
        link->add(LinkPointHorizontal, {r.x + 70, c.y + 100});
        link->add(LinkPointEnd | LinkPointVertical, {c.x, c.y + 100});
        d->addNewLink(link);
    }
    if (lastTarget) {
        const platform::Rect t = lastTarget->rect();
        auto link = kivLink::createWithFrom(comment, lastTarget);
        link->add(LinkPointStart | LinkPointHorizontal, {c.x + project_builder::kCommentWidth, c.y + 100});
        link->add(LinkPointVertical, {t.x + 70, c.y + 100});
        link->add(LinkPointEnd | LinkPointHorizontal, {t.x + 70, t.y});
        d->addNewLink(link);
    }
    if (firstResource) d->setChecklistNumber(2);
    else if (lastTarget) d->setChecklistNumber(1);
    return d;
}
