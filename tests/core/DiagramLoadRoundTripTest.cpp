// A generated diagram of a few thousand objects with every kind of record (objects of every
// type, routed links, timings with current ones that are not the last, assignments, material
// usages, layers) saved, dropped and loaded back whole: compared field by field and in order
// with what was saved, with each object loaded on its own, and with the rows in the file,
// which the load leaves untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/kivAssignment.h"
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivMaterialUsage.h"
#include "core/kivObjectLink.h"
#include "core/RowSupport.h"
#include "execution/kivTiming.h"
#include "objects/kivDecisionStep.h"
#include "objects/kivProcess.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/RecordSamples.h"

using coretest::CoreTest;
using coretest::exec;
using coretest::scalar;

namespace {

constexpr int kRoundTripObjects = 3000;

std::string roundTripNumber(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string roundTripText(const OptString& s) { return s ? "'" + *s + "'" : "nil"; }

// Names and descriptions: a load gives NULL back as an empty text.
std::string roundTripName(const OptString& s) { return "'" + s.value_or("") + "'"; }

std::string roundTripDate(const OptDate& d) { return d ? roundTripNumber(*d) : "nil"; }

std::string roundTripPixel(const kivObject& o) {
    if (!o.image()) return "none";
    const platform::Rgba8 p = o.image()->pixel(0, 0);
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a);
}

// Every stored field of an object link, in the base record's terms.
void dumpObjectLink(std::ostringstream& out, const kivObjectLink& l) {
    out << "  ol " << l.kivID() << " owner " << l.kivObjectID() << " type " << l.linkType() << " sub " << l.subtype()
        << " flags " << l.flags() << " linked " << l.linkID() << " " << roundTripText(l.linkGUID()) << " ints "
        << l.intParm() << "," << l.intParm1() << "," << l.intParm2() << "," << l.intParm3() << "," << l.intParm4()
        << "," << l.intParm5() << " floats " << roundTripNumber(l.floatParm()) << ","
        << roundTripNumber(l.floatParm1()) << "," << roundTripNumber(l.floatParm2()) << ","
        << roundTripNumber(l.floatParm3()) << "," << roundTripNumber(l.floatParm4()) << ","
        << roundTripNumber(l.floatParm5()) << " texts " << roundTripText(l.strParm()) << ","
        << roundTripText(l.strParm1()) << "," << roundTripText(l.strParm2()) << "," << roundTripText(l.strParm3())
        << " needSave " << l.isNeedSave() << "\n";
}

void dumpTiming(std::ostringstream& out, const char* role, const std::shared_ptr<kivTiming>& t) {
    if (!t) {
        out << "  " << role << " none\n";
        return;
    }
    out << "  " << role << " " << t->kivID() << " owner " << t->kivObjectID() << " mode " << t->mode() << " ports "
        << t->port() << "," << t->outPort() << " flags " << t->flags() << " start " << roundTripDate(t->start())
        << " end " << roundTripDate(t->end()) << " progress " << roundTripNumber(t->progress()) << " runs "
        << t->runCount() << " context " << roundTripText(t->context()) << " event "
        << roundTripText(t->calendarEventID()) << " needSave " << t->isNeedSave() << "\n";
}

// Every field an object's row, timings and object links carry, in their order.
std::string dumpObject(kivObject& o) {
    std::ostringstream out;
    out << "object " << o.kivID() << " " << o.codingClassName() << " type " << o.kivType() << " guid " << roundTripText(o.kivGUID()) << " ref " << roundTripText(o.kivRefGUID())
        << " name " << roundTripName(o.name()) << " desc " << roundTripName(o.description()) << " flags "
        << o.flags() << " bonus " << o.completeBonus() << " alt " << o.altCount() << " strings "
        << roundTripText(o.stringA()) << "," << roundTripText(o.stringB()) << "," << roundTripText(o.stringC())
        << "," << roundTripText(o.stringD()) << " date " << roundTripDate(o.objectDate()) << " period "
        << o.objectPeriodType() << "/" << roundTripNumber(o.objectPeriodLenght()) << " drill " << o.drillDownID()
        << " rect " << roundTripNumber(o.rect().x) << "," << roundTripNumber(o.rect().y) << ","
        << roundTripNumber(o.rect().width) << "," << roundTripNumber(o.rect().height) << " event "
        << roundTripText(o.calendarEventID()) << " units " << o.timeUnitType() << " times "
        << roundTripNumber(o.expectedTime()) << "," << roundTripNumber(o.optimisticTime()) << ","
        << roundTripNumber(o.pessimisticTime()) << "," << roundTripNumber(o.mostLikelyTime()) << ","
        << roundTripNumber(o.lateStartTime()) << " calendar " << o.calendarID() << " link "
        << roundTripText(o.linkTitle()) << "," << roundTripText(o.linkRef()) << " numbers "
        << roundTripNumber(o.numberParm1()) << "," << roundTripNumber(o.numberParm2()) << " colour "
        << roundTripNumber(o.colorRed()) << "," << roundTripNumber(o.colorGreen()) << ","
        << roundTripNumber(o.colorBlue()) << "," << roundTripNumber(o.colorAlpha()) << " order " << o.listOrder()
        << " fonts " << roundTripText(o.nameFontFace()) << "/" << o.nameFontSize() << ","
        << roundTripText(o.descriptionFontFace()) << "/" << o.descriptionFontSize() << ","
        << roundTripText(o.descriptionLabelFontFace()) << "/" << o.descriptionLabelFontSize() << " image "
        << roundTripPixel(o) << " priority " << o.queuePriority()
        << " stamp " << roundTripDate(o.objectTimestamp()) << " layers " << o.layers() << " flow " << o.flowMode()
        << " cycles " << o.isHaveRealCycles() << o.isHavePlanCycles() << "\n";
    if (o.kivTimings()) {
        for (const auto& t : *o.kivTimings()) dumpTiming(out, "timing", t);
    }
    dumpTiming(out, "real", o.realTiming());
    dumpTiming(out, "plan", o.planTiming());
    if (o.assignments()) {
        for (const auto& a : *o.assignments()) dumpObjectLink(out, *a);
    }
    if (o.materialUsagesDirect()) {
        for (const auto& u : *o.materialUsagesDirect()) dumpObjectLink(out, *u);
    }
    return out.str();
}

// The diagram, its members (in the order of their ids, the order a load gives them, with
// `byID`) and links in their order, and what its indexes answer: one entry per record.
std::vector<std::string> dumpDiagram(kivDiagramm& d, bool byID) {
    std::vector<std::string> entries;
    {
        std::ostringstream out;
        out << dumpObject(d);
        if (d.kivLayers()) {
            for (const auto& l : *d.kivLayers()) dumpObjectLink(out, *l);
        }
        entries.push_back(out.str());
    }
    kivDiagramm::ObjectList members = d.kivObjects().toVector();
    if (byID) {
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return a->kivID() < b->kivID(); });
    }
    for (const auto& o : members) {
        std::ostringstream out;
        out << dumpObject(*o);
        out << "  needSave " << o->isNeedSave() << " from";
        for (const auto& l : d.linksFrom(o.get())) out << " " << l->kivID();
        out << " to";
        for (const auto& l : d.linksTo(o.get())) out << " " << l->kivID();
        out << " byID " << (d.objectByID(o->kivID()) == o) << " byGUID " << (d.objectByGUID(*o->kivGUID()) == o)
            << " diagram " << (o->diagramm().get() == &d) << "\n";
        entries.push_back(out.str());
    }
    for (const auto& l : d.kivLinks()) {
        std::ostringstream out;
        out << "link " << l->kivID() << " " << (l->from() ? l->from()->kivID() : 0) << "->"
            << (l->to() ? l->to()->kivID() : 0) << " flags " << l->flags() << " ports " << l->port() << ","
            << l->outPort() << " layer " << l->layer() << " count " << l->count() << " capacity " << l->capacity()
            << " needSave " << l->isNeedSave() << " diagram " << (l->diagramm().get() == &d) << " points";
        for (int64_t i = 0; i < l->count(); ++i) {
            const kivLinkPoint& p = l->points()[i];
            out << " " << p.type << "@" << roundTripNumber(p.point.x) << "," << roundTripNumber(p.point.y);
        }
        out << "\n";
        entries.push_back(out.str());
    }
    return entries;
}

// Every row of the tables a diagram keeps, in row id order.
std::string dumpRows(platform::Database& db) {
    std::ostringstream out;
    for (const char* table : {"kiv_object", "kiv_link", "kiv_timing", "kiv_object_link"}) {
        platform::Statement st = db.prepare(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        while (st.step().isRow()) {
            out << table;
            for (int c = 0; c < st.columnCount(); ++c) {
                switch (st.columnType(c)) {
                    case platform::ColumnType::Null: out << "|null"; break;
                    case platform::ColumnType::Integer: out << "|" << st.columnInt64(c); break;
                    case platform::ColumnType::Real: out << "|" << roundTripNumber(st.columnDouble(c)); break;
                    case platform::ColumnType::Text: out << "|'" << *st.columnText(c) << "'"; break;
                    case platform::ColumnType::Blob: out << "|blob" << st.columnBlob(c).size(); break;
                }
            }
            out << "\n";
        }
    }
    return out.str();
}

std::shared_ptr<kivTiming> roundTripTiming(int32_t mode, double start, const OptString& context, int n) {
    auto t = std::make_shared<kivTiming>();
    t->setMode(mode);
    t->setStart(start);
    // Stopped runs: a finished run would start the objects after it at the next check, and a
    // running one would join a task queue, which numbers it anew.
    t->setIsStopped(true);
    t->setIsFailed(n % 3 == 0);
    t->setEnd(start + 3600 + n);
    t->setProgress(static_cast<float>(n % 10) / 10.0f);
    t->setContext(context);
    t->setPort(n % 4);
    t->setOutPort((n + 1) % 4);
    t->setRunCount(n % 3);
    t->setIsExpandedInGantt(n % 7 == 0);
    if (n % 11 == 0) t->setCalendarEventID("EV-" + std::to_string(n));
    return t;
}

class DiagramLoadRoundTrip : public CoreTest {
protected:
    // Objects of every type but the diagram's own on a grid; every other object with timings
    // (some with a current timing that is not the last of its mode), some with assignments
    // and material usages given in the order a load reads them; each object linked to the
    // next and two places on, with routes of one to five points, a link to itself and a
    // second link between the same ends now and then.
    std::shared_ptr<kivDiagramm> build() {
        auto d = kivDiagramm::diagrammWithName("Round trip", platform::Rect{0, 0, 20000, 20000});
        d->setDescription("Generated");
        for (int64_t n : {2, 0, 1}) {
            auto layer = kivDiagramLayer::create();
            layer->setOrderNo(n);
            layer->setName("Layer " + std::to_string(n));
            d->loadObjectLink(layer);
        }
        std::vector<int32_t> types;
        for (int32_t type : coretest::kObjectTypes)
            if (type != ObjectTypeDiagram) types.push_back(type);
        std::vector<std::shared_ptr<kivObject>> objects;
        for (int i = 0; i < kRoundTripObjects; ++i) {
            auto o = kivObject::kivObjectByType(types[static_cast<size_t>(i) % types.size()]);
            coretest::fillRecord(*o, i);
            if (i % 500 != 0) o->setImage(nullptr);  // a few images: each is a PNG in the row
            // Flags that start no run and post nothing.
            uint64_t flags = ObjectFlagCompleteBonusFixed;
            if (i % 3 == 0) flags |= ObjectFlagExpandedInGantt;
            if (i % 5 == 0) flags |= ObjectFlagTOCCriticalPath | ObjectFlagA;
            if (i % 7 == 0) flags |= ObjectFlagPreview;
            o->setFlags(flags);
            if (i % 13 == 0) o->setName("");
            // What the completion check keeps: no bonus on a kind that takes no part in it.
            if (o->isSkipClass()) o->setCompleteBonusDirect(0);
            if (i % 17 == 0) o->setKivRefGUID(std::nullopt);
            o->setRect(platform::Rect{22.0 + (i % 100) * 200.0, 62.0 + (i / 100) * 200.0, 150, 100});
            d->addObject(o);
            objects.push_back(o);
            if (i % 2 == 0) {
                const double base = coretest::kNow + i;
                o->addTiming(roundTripTiming(kivTiming::kReal, base, std::nullopt, i));
                o->addTiming(roundTripTiming(kivTiming::kPlan, base + 10, std::nullopt, i + 1));
                if (i % 4 == 0) {
                    auto older = roundTripTiming(kivTiming::kReal, base - 100, "a/b", i + 2);
                    o->addTiming(older);
                    o->addTiming(roundTripTiming(kivTiming::kReal, base + 100, "c", i + 3));
                    // The stored current timing wins over the last of its mode.
                    if (i % 8 == 0) o->setRealTiming(older);
                }
            }
            if (i % 5 == 0) {
                for (uint64_t subtype : {0, 1}) {
                    auto a = kivAssignment::create();
                    a->setSubtype(subtype);
                    a->setResourceID(static_cast<uint64_t>(100 + i % 7));
                    a->setUnits(0.5 + subtype);
                    o->addAssignment(a);
                }
            }
            if (i % 7 == 0) {
                auto u = kivMaterialUsage::create();
                u->setResourceID(static_cast<uint64_t>(200 + i % 3));
                u->setFloatParm(1.5 * i);
                u->setFloatParm1(0.25);
                u->setIsProducing(i % 14 == 0);
                o->addMaterialUsage(u);
            }
        }
        for (int i = 0; i < kRoundTripObjects; ++i) {
            std::vector<int> targets{(i + 1) % kRoundTripObjects, (i + 2) % kRoundTripObjects};
            if (i % 97 == 0) targets.push_back(i);                          // to itself
            if (i % 31 == 0) targets.push_back((i + 1) % kRoundTripObjects);  // a second link between the same ends
            for (size_t k = 0; k < targets.size(); ++k) {
                auto l = kivLink::createWithFrom(objects[static_cast<size_t>(i)], objects[static_cast<size_t>(targets[k])]);
                const platform::Rect& a = objects[static_cast<size_t>(i)]->rect();
                l->add(LinkPointStart, platform::Point{a.maxX(), a.midY()});
                for (int p = 1; p < 1 + (i + static_cast<int>(k)) % 5; ++p)
                    l->add(LinkPointHorizontal, platform::Point{a.maxX() + 7.25 * p, a.midY() + p});
                l->setPort(static_cast<uint64_t>(i % 5));
                l->setOutPort(static_cast<uint64_t>(k % 3));
                l->setLayer(static_cast<uint64_t>(i % 3));
                l->setIsEmergencyLink(i % 9 == 0);
                l->setForsedLink(i % 6 == 0);
                d->addLink(l);
            }
        }
        return d;
    }
};

TEST_F(DiagramLoadRoundTrip, EveryRecordComesBackInOrderAndTheRowsStayAsTheyWere) {
    auto d = build();
    delegate->save();
    ASSERT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors()[0];
    const uint64_t id = d->kivID();
    ASSERT_NE(id, 0u);
    const std::vector<std::string> saved = dumpDiagram(*d, true);
    const std::string rows = dumpRows(db());
    d.reset();
    kivDiagramm::releaseDiagramms();

    auto loaded = kivDiagramm::loadByID(id);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->kivObjects().size(), static_cast<size_t>(kRoundTripObjects));
    const std::vector<std::string> back = dumpDiagram(*loaded, false);
    ASSERT_EQ(back.size(), saved.size());
    EXPECT_FALSE(loaded->isNeedSave());
    int differences = 0;
    for (size_t i = 0; i < saved.size() && differences < 10; ++i) {
        if (saved[i] != back[i]) {
            ++differences;
            ADD_FAILURE() << "record " << i << "\nsaved:\n" << saved[i] << "loaded:\n" << back[i];
        }
    }
    for (const auto& o : loaded->kivObjects()) {
        EXPECT_EQ(o->diagrammID(), id);
        EXPECT_TRUE(o->isNeedLink());
        EXPECT_FALSE(o->isLoadingInProcess());
    }
    for (const auto& l : loaded->kivLinks()) EXPECT_FALSE(l->isNeedLink());

    // Each process loaded on its own reads its timings and object links by itself.
    for (const auto& o : loaded->kivObjects()) {
        if (o->kivType() != ObjectTypeCommonProcess) continue;
        auto alone = kivObject::loadByID(o->kivID());
        ASSERT_NE(alone, nullptr);
        EXPECT_EQ(dumpObject(*alone), dumpObject(*o));
    }

    // Nothing was left to write: a save changes no row.
    for (const char* table : {"kiv_object", "kiv_link", "kiv_timing", "kiv_object_link"}) {
        for (const char* what : {"insert", "update", "delete"}) {
            exec(db(), std::string("create trigger no_") + what + "_" + table + " before " + what + " on " + table +
                           " begin select raise(abort,'written'); end;");
        }
    }
    kivDiagramm::saveDiagramms();
    EXPECT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors()[0];
    EXPECT_EQ(dumpRows(db()), rows);
}

// Objects of three diagrams saved in turn, so that their ids interleave: one diagram holds
// every other id (its timings and object links are read by the span of its ids, which holds
// the other diagrams' rows too), the others lie too far apart for that. Each object comes back
// with its own timings and assignments and none of another's.
TEST_F(DiagramLoadRoundTrip, DiagramsWithInterleavedIdsReadOnlyTheirOwnRows) {
    std::vector<std::shared_ptr<kivDiagramm>> diagrams;
    for (const char* name : {"Even", "Odd", "Sparse"}) {
        diagrams.push_back(kivDiagramm::diagrammWithName(name, platform::Rect{0, 0, 20000, 20000}));
        diagrams.back()->save();
    }
    std::vector<std::vector<uint64_t>> ids(diagrams.size());
    for (int i = 0; i < 600; ++i) {
        const size_t which = i % 2 == 0 ? 0 : (i % 100 == 1 ? 2 : 1);
        auto o = makeRecord<kivProcess>("P" + std::to_string(i), platform::Rect{22.0 + (i % 30) * 200.0, 62.0 + (i / 30) * 200.0, 150, 100});
        diagrams[which]->addObject(o);
        o->addTiming(roundTripTiming(kivTiming::kReal, coretest::kNow + i, "of " + std::to_string(i), i));
        if (i % 3 == 0) o->addTiming(roundTripTiming(kivTiming::kPlan, coretest::kNow + i + 5, std::nullopt, i + 1));
        if (i % 4 == 0) {
            auto a = kivAssignment::create();
            a->setResourceID(static_cast<uint64_t>(1000 + i));
            o->addAssignment(a);
        }
        o->save();
        ids[which].push_back(o->kivID());
    }
    // What the rows of each object left owed (the diagrams' own rows) is written too.
    delegate->save();
    ASSERT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors()[0];
    auto spanOf = [](const std::vector<uint64_t>& v) { return rowsupport::OwnerSpan::ifDense(v.size(), v.front(), v.back()); };
    ASSERT_TRUE(spanOf(ids[0]).usable());
    ASSERT_FALSE(spanOf(ids[1]).usable());
    ASSERT_FALSE(spanOf(ids[2]).usable());

    std::vector<uint64_t> diagramIDs;
    std::vector<std::vector<std::string>> saved;
    for (const auto& d : diagrams) {
        diagramIDs.push_back(d->kivID());
        saved.push_back(dumpDiagram(*d, true));
    }
    diagrams.clear();
    kivDiagramm::releaseDiagramms();
    for (size_t k = 0; k < diagramIDs.size(); ++k) {
        auto loaded = kivDiagramm::loadByID(diagramIDs[k]);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->kivObjects().size(), ids[k].size());
        const std::vector<std::string> back = dumpDiagram(*loaded, false);
        ASSERT_EQ(back.size(), saved[k].size());
        for (size_t i = 0; i < back.size(); ++i) ASSERT_EQ(back[i], saved[k][i]) << "diagram " << k << " record " << i;
    }
}

// A decision step with options and a flow mode is read with its diagram: nothing in its row
// may check it, since its links are not there yet, and unchecked it would start as an object
// without inputs.
TEST_F(DiagramLoadRoundTrip, DecisionStepIsNotStartedByItsOwnRow) {
    auto d = kivDiagramm::diagrammWithName("Decisions", platform::Rect{0, 0, 2000, 1000});
    auto p = makeRecord<kivProcess>("P", platform::Rect{100, 100, 150, 100});
    auto s = makeRecord<kivDecisionStep>("S", platform::Rect{400, 100, 150, 100});
    s->setAltCount(2);
    s->setFlowMode(1);
    d->addObject(p);
    d->addObject(s);
    d->addLink(kivLink::createWithFrom(p, s));
    ASSERT_FALSE(s->kivTimings());
    delegate->save();
    ASSERT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors()[0];
    const uint64_t id = d->kivID(), stepID = s->kivID();
    d.reset();
    p.reset();
    s.reset();
    kivDiagramm::releaseDiagramms();

    auto loaded = kivDiagramm::loadByID(id);
    ASSERT_NE(loaded, nullptr);
    auto back = std::dynamic_pointer_cast<kivDecisionStep>(loaded->objectByID(stepID));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->altCount(), 2u);
    EXPECT_EQ(back->flowMode(), 1);
    EXPECT_FALSE(back->kivTimings());
    EXPECT_EQ(back->realTiming(), nullptr);
    EXPECT_EQ(back->planTiming(), nullptr);
    EXPECT_FALSE(back->isNeedSave());
    kivDiagramm::saveDiagramms();
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_timing"), 0);
}

}  // namespace
