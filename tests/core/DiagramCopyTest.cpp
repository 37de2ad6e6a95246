// Copies of diagrams: independent records, links joining the copies, layers, and new rows when
// the copy is saved.
#include <gtest/gtest.h>

#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"

using coretest::CoreTest;
using coretest::scalar;

namespace {

// Builds a small diagram with two members, a link and a layer, saves it, copies it, and checks the
// copy first in memory and then through its rows. Pointer comparisons show which records are new
// and where they point; row counts show that saving the copy inserts rows.
class DiagramCopy : public CoreTest {};

TEST_F(DiagramCopy, CopyIsIndependentRowsWithLinksBetweenTheCopies) {
    auto d = modeltest::diagram("Plan");
    auto a = modeltest::add(d, 100, "A", {42, 72, 130, 90});
    auto b = modeltest::add(d, 200, "B", {242, 72, 130, 90});
    auto link = modeltest::connect(d, a, b);
    link->add(LinkPointStart, {172, 112});
    link->add(LinkPointEnd, {242, 112});
    link->setPort(2);
    auto layer = kivDiagramLayer::create();
    layer->setName(std::string("Top"));
    d->loadObjectLink(layer);
    // Saving first gives the source its ids, which the cache look-up and the id comparisons below
    // rely on.
    d->hierarchySave();
    const auto rowsBefore = scalar(db(), "SELECT count(*) FROM kiv_object");

    auto c = d->copyDiagramm();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kivType(), 1);
    EXPECT_EQ(c->name(), "Plan");
    EXPECT_EQ(kivDiagramm::diagrammFromCacheByID(d->kivID()), d);
    ASSERT_EQ(c->kivObjects().size(), 2u);
    // Members are expected in list order, so index 0 is the copy of A and index 1 that of B.
    auto ca = c->kivObjects()[0], cb = c->kivObjects()[1];
    EXPECT_NE(ca, a);
    EXPECT_EQ(ca->diagramm(), c);
    EXPECT_EQ(ca->sourceObject(), a);
    ASSERT_EQ(c->kivLinks().size(), 1u);
    auto cl = c->kivLinks()[0];
    EXPECT_NE(cl, link);
    EXPECT_EQ(cl->from(), ca);
    EXPECT_EQ(cl->to(), cb);
    EXPECT_EQ(cl->port(), 2u);
    EXPECT_EQ(cl->count(), 2);
    EXPECT_EQ(cl->diagramm(), c);
    // Joining the copied link to the copied members must not move the ends of the source's link.
    EXPECT_EQ(link->from(), a);
    ASSERT_TRUE(c->kivLayers());
    ASSERT_EQ(c->kivLayers()->size(), 1u);
    EXPECT_NE(c->kivLayers()->front(), layer);
    EXPECT_EQ(c->kivLayers()->front()->name(), "Top");
    EXPECT_EQ(c->kivLayers()->front()->object(), c);

    c->hierarchySave();
    EXPECT_NE(c->kivID(), 0u);
    EXPECT_NE(c->kivID(), d->kivID());
    EXPECT_NE(ca->kivID(), a->kivID());
    // Three new rows: the copied diagram and its two members; the link and layer add none to this
    // table.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object"), *rowsBefore + 3);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_link WHERE diagramm_id=" + std::to_string(c->kivID())), 1);
    // A row still holding A's id, or the 0 of an unsaved member, would fail here.
    EXPECT_EQ(scalar(db(), "SELECT from_id FROM kiv_link WHERE diagramm_id=" + std::to_string(c->kivID())),
              static_cast<int64_t>(ca->kivID()));

    // Changing the copy leaves the source alone.
    ca->setName(std::string("A2"));
    EXPECT_EQ(a->name(), "A");
}

}  // namespace
