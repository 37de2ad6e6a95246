#include "scheduling/analysis/DiagramFlow.h"

#include "core/kivDiagramm.h"
#include "core/kivLink.h"

DiagramFlow::DiagramFlow(kivDiagramm& d) {
    const auto& objects = d.kivObjects();
    objects_.reserve(objects.size());
    index_.reserve(objects.size());
    first_.reserve(objects.size());
    skip_.reserve(objects.size());
    type_.reserve(objects.size());
    for (const auto& o : objects) {
        first_.push_back(index_.try_emplace(o.get(), static_cast<int>(objects_.size())).first->second);
        objects_.push_back(o.get());
        skip_.push_back(o->isSkipClass() ? 1 : 0);
        type_.push_back(o->kivType());
    }
    const size_t links = d.kivLinks().size();
    ins_.reserve(links);
    outs_.reserve(links);
    firstIn_.reserve(objects_.size() + 1);
    firstOut_.reserve(objects_.size() + 1);
    firstIn_.push_back(0);
    firstOut_.push_back(0);
    auto end = [this](const std::shared_ptr<kivLink>& link, kivObject* other) {
        const int node = nodeOf(other);
        const bool otherSkip = other != nullptr && (node >= 0 ? isSkip(node) : other->isSkipClass());
        return End{other, node, link->isEmergencyLink(), otherSkip};
    };
    for (kivObject* o : objects_) {
        for (const auto& link : d.linksTo(o)) ins_.push_back(end(link, link->from().get()));
        for (const auto& link : d.linksFrom(o)) outs_.push_back(end(link, link->to().get()));
        firstIn_.push_back(static_cast<int>(ins_.size()));
        firstOut_.push_back(static_cast<int>(outs_.size()));
    }
}

int DiagramFlow::numInputs(int node) const {
    int n = 0;
    for (const End& e : linksTo(node)) n += isFlow(node, e) ? 1 : 0;
    return n;
}
