// A diagram's drawing layers: the ordered layer list from stored rows, and moving objects
// between layers.
#include <gtest/gtest.h>

#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivProcess.h"
#include "tests/core/CoreTestSupport.h"

using coretest::CoreTest;
using coretest::exec;
using coretest::scalar;

namespace {

// Checks how a diagram turns stored layer rows into an ordered list and how objects move between
// those layers. A layer enters a diagram through loadObjectLink, and the include and exclude rules
// then consult the resulting list. An object holds its membership as a bit mask, while a link
// holds a single layer number. The two are therefore compared differently: 0b100 on an object and
// 2 on a link mean the same layer.
class Layer : public CoreTest {
protected:
    std::shared_ptr<kivDiagramLayer> layer(int64_t orderNo, const std::string& name = "") {
        auto l = kivDiagramLayer::create();
        l->setOrderNo(orderNo);
        if (!name.empty()) l->setName(name);
        return l;
    }
    // Bit n of the mask stands for the layer with order number n. Each object gets the same y and
    // size, so x alone decides whether two of them overlap.
    std::shared_ptr<kivObject> place(const std::shared_ptr<kivDiagramm>& d, double x, uint64_t mask) {
        auto o = makeRecord<kivProcess>("O", platform::Rect{x, 100, 150, 100});
        o->setLayers(mask);
        d->addObject(o);
        return o;
    }
};

TEST_F(Layer, LoadedLayersAreOrderedByNumberKeepingLoadOrderForEqualNumbers) {
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});
    // The rows arrive as 2, 0, 1, 1, so a list that merely kept load order would fail. The two
    // rows numbered 1 show that a later equal goes behind the earlier one.
    for (auto [n, name] : std::vector<std::pair<int, const char*>>{{2, "two"}, {0, "base"}, {1, "first one"},
                                                                    {1, "second one"}}) {
        EXPECT_TRUE(d->loadObjectLink(layer(n, name)));
    }
    EXPECT_FALSE(d->loadObjectLink(kivObjectLink::create()));  // not a layer: refused
    ASSERT_TRUE(d->kivLayers().has_value());
    std::vector<std::string> names;
    for (const auto& l : *d->kivLayers()) {
        names.push_back(*l->name());
        EXPECT_EQ(l->object(), d);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"base", "first one", "second one", "two"}));
}

TEST_F(Layer, LayersTravelWithTheirDiagramThroughTheDatabase) {
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});
    d->loadObjectLink(layer(1, "Top"));
    d->loadObjectLink(layer(0));
    d->save();
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=5 AND ol_object_id=" +
                               std::to_string(d->kivID())),
              2);
    uint64_t id = d->kivID();
    // The local reference is dropped before the release, so that the diagram loaded next comes
    // from its rows and not from this instance.
    d.reset();
    kivDiagramm::releaseDiagramms();
    auto back = kivDiagramm::loadByID(id);
    ASSERT_TRUE(back->kivLayers().has_value());
    ASSERT_EQ(back->kivLayers()->size(), 2u);
    // Layer 0 was saved without a name, so this text is the fallback of safeName.
    EXPECT_EQ((*back->kivLayers())[0]->safeName(), "Base layer");
    EXPECT_EQ((*back->kivLayers())[1]->safeName(), "Top");

    // A diagram without layer rows has no layer list at all.
    auto plain = kivDiagramm::diagrammWithName("plain", platform::Rect{});
    plain->save();
    uint64_t plainID = plain->kivID();
    plain.reset();
    kivDiagramm::releaseDiagramms();
    EXPECT_FALSE(kivDiagramm::loadByID(plainID)->kivLayers().has_value());
}

TEST_F(Layer, ExcludeKeepsOneLayerAndTheLinksLayer) {
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});
    d->loadObjectLink(layer(0));
    d->loadObjectLink(layer(2));
    // 0b101 puts the object in layers 0 and 2, so it can leave one and still be in the other.
    auto both = place(d, 100, 0b101);
    auto onlyTwo = place(d, 400, 0b100);
    auto empty = place(d, 700, 0);
    EXPECT_TRUE(d->canExcludeObject(both, 2));
    EXPECT_FALSE(d->canExcludeObject(onlyTwo, 2));  // its only layer
    EXPECT_FALSE(d->canExcludeObject(empty, 0));    // no bit set
    EXPECT_FALSE(d->canExcludeObject(both, 1));     // not in that layer

    auto l = kivLink::createWithFrom(onlyTwo, both);
    l->setLayer(2);
    d->addLink(l);
    EXPECT_FALSE(d->canExcludeObject(both, 2));  // a link of the object lies there
    l->setLayer(0);
    EXPECT_TRUE(d->canExcludeObject(both, 2));
    d->excludeObject(both, 2);
    // Clearing bit 2 turns 0b101 into 0b001.
    EXPECT_EQ(both->layers(), 0b1u);
    d->excludeObject(both, 0);  // refused: the last layer
    EXPECT_EQ(both->layers(), 0b1u);

    auto noLayers = kivDiagramm::diagrammWithName("none", platform::Rect{});
    // The mask is the one that could leave layer 2 above; here the missing layer list alone causes
    // the refusal.
    auto o = place(noLayers, 100, 0b101);
    EXPECT_FALSE(noLayers->canExcludeObject(o, 2));
}

TEST_F(Layer, IncludeNeedsAFreePlaceInThatLayer) {
    auto noLayers = kivDiagramm::diagrammWithName("none", platform::Rect{});
    auto o = place(noLayers, 100, 0);
    // Without a layer list only layer 0 is tried with success; 3 is refused.
    EXPECT_TRUE(noLayers->canIncludeObject(o, 0));
    EXPECT_FALSE(noLayers->canIncludeObject(o, 3));

    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});
    d->loadObjectLink(layer(0));
    d->loadObjectLink(layer(1));
    auto mover = place(d, 100, 0b01);
    // The mover spans x 100 to 250 and the blocker 200 to 350, so they share 50 units.
    auto blocker = place(d, 200, 0b10);  // overlaps the mover's place in layer 1
    EXPECT_FALSE(d->canIncludeObject(mover, 1));
    EXPECT_FALSE(d->canIncludeObject(mover, 0));  // already there
    blocker->setRect(platform::Rect{600, 100, 150, 100});
    EXPECT_TRUE(d->canIncludeObject(mover, 1));
    // Cleared first, so that the flag seen at the end must come from includeObject.
    mover->setIsNeedSave(false);
    d->includeObject(mover, 1);
    EXPECT_EQ(mover->layers(), 0b11u);
    EXPECT_TRUE(mover->isNeedSave());
}

TEST_F(Layer, ActiveLayerOfLinksAndNewMembers) {
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});
    d->loadObjectLink(layer(0));
    d->loadObjectLink(layer(1));
    // Must precede the adds: new members take the layer active at that moment, giving objects the
    // mask 1 << 1 = 0b10 and the link the number 1.
    d->setActiveLayer(1);
    auto a = makeRecord<kivProcess>("A", platform::Rect{100, 100, 150, 100});
    auto b = makeRecord<kivProcess>("B", platform::Rect{400, 100, 150, 100});
    d->addNewObject(a);
    d->addNewObject(b);
    EXPECT_EQ(a->layers(), 0b10u);
    auto l = kivLink::createWithFrom(a, b);
    d->addNewLink(l);
    EXPECT_EQ(l->layer(), 1u);
    EXPECT_TRUE(d->isActiveLayerLink(*l));
    d->setActiveLayer(0);
    EXPECT_FALSE(d->isActiveLayerLink(*l));
    EXPECT_EQ(kivDiagramm::layerOffset(), (platform::Point{20, 20}));
}

}  // namespace
