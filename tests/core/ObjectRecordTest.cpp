// The object record: initial values, flags word, GUID, type changes, naming, links, layers.
#include <gtest/gtest.h>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "objects/kivProcess.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/files/Opener.h"

namespace {

// Builds an object without a database row. The name must not be null, because it goes straight
// into a std::string.
std::shared_ptr<kivObject> plain(const char* name = "A") {
    return kivObject::createWithName(std::string(name), platform::Rect{12, 22, 150, 120});
}

TEST(ObjectRecord, FreshObject) {
    auto o = plain();
    EXPECT_EQ(o->name(), "A");
    EXPECT_EQ(o->rect(), (platform::Rect{12, 22, 150, 120}));
    // The four time estimates start at -1, which keeps them apart from a real time of 0; the late
    // start time does start at 0.
    for (double v : {o->expectedTime(), o->optimisticTime(), o->pessimisticTime(), o->mostLikelyTime()}) EXPECT_EQ(v, -1.0);
    EXPECT_EQ(o->lateStartTime(), 0);
    EXPECT_EQ(o->flags(), 0u);
    EXPECT_TRUE(o->isNeedSave());
    EXPECT_FALSE(o->isTransientObject());
    EXPECT_EQ(o->kivID(), 0u);
    EXPECT_EQ(o->kivGUID(), std::nullopt);
    auto unnamed = kivObject::create();
    EXPECT_EQ(unnamed->name(), std::nullopt);
    EXPECT_EQ(unnamed->rect(), platform::Rect{});
}

// The flags word is assembled from separate properties, so bits without a property are lost when
// it is set. Bits 0x30 have none, and a word made of just those reads back as 0.
TEST(ObjectRecord, FlagsWord) {
    auto o = plain();
    o->setFlags(0x30);
    EXPECT_EQ(o->flags(), 0u);
    EXPECT_FALSE(o->isCompleteBonusFixed());
    // The low 17 bits, 0x1FFFF, less the unused 0x30 leave 0x1FFCF, which is the sum of the
    // fifteen bits in the table below.
    const uint64_t all = 0x1FFCF;  // every used bit
    o->setFlags(all | 0x30 | 0xFFFF00000000ULL);
    EXPECT_EQ(o->flags(), all);
    struct Bit {
        uint64_t bit;
        bool (kivObject::*get)() const;
    };
    for (const Bit& b : {Bit{0x1, &kivObject::isCompleteBonusFixed}, Bit{0x2, &kivObject::isCalendarPost},
                         Bit{0x4, &kivObject::isStartDateFixed}, Bit{0x8, &kivObject::isHaveProxy},
                         Bit{0x40, &kivObject::isHiddenOrLocked}, Bit{0x80, &kivObject::isSystemObject},
                         Bit{0x100, &kivObject::isTOCNoETWarn}, Bit{0x200, &kivObject::isTOCCriticalPath},
                         Bit{0x400, &kivObject::isTOCNeedBuffer}, Bit{0x800, &kivObject::isExpandedInGantt},
                         Bit{0x1000, &kivObject::isFlagA}, Bit{0x2000, &kivObject::isFlagB},
                         Bit{0x4000, &kivObject::isFlagC}, Bit{0x8000, &kivObject::isRemindersPost},
                         Bit{0x10000, &kivObject::isPreview}}) {
        // Setting the word replaces the earlier one. Reading back exactly one bit shows that the
        // previous round's flag was cleared and that no two properties share a bit.
        o->setFlags(b.bit);
        EXPECT_TRUE(((*o).*b.get)()) << b.bit;
        EXPECT_EQ(o->flags(), b.bit);
    }
}

TEST(ObjectRecord, GUIDIsMadeOnceFromTheBaseGUID) {
    auto d = AppDelegate_Base::create();
    auto o = plain();
    o->setKivID(12);
    // A request without a base GUID must not fix an empty result, or the next one could not
    // succeed.
    EXPECT_EQ(o->kivGUID(), std::nullopt);  // no base GUID yet
    d->setKivGUID("G");
    EXPECT_EQ(o->kivGUID(), "G-12");
    // The GUID was made with identifier 12 and is kept from then on; a new identifier does not
    // rebuild it.
    o->setKivID(13);
    EXPECT_EQ(o->kivGUID(), "G-12");
}

// typeCanChange covers moves within a family, such as 100 to 102, and typeCanTransform covers
// moves to another one, such as 100 to 301. Types 1, 302, 303 and 401 are refused both as target
// and as source of a transform.
TEST(ObjectRecord, TypeChangeAndTransform) {
    auto p = makeRecord<kivProcess>("P", platform::Rect{});
    EXPECT_TRUE(p->typeCanChange(102));
    EXPECT_FALSE(p->typeCanChange(201));
    auto step = kivObject::kivObjectByType(301);
    EXPECT_TRUE(step->typeCanChange(301));
    EXPECT_FALSE(step->typeCanChange(302));
    for (int32_t fixed : {1, 302, 303, 401}) {
        EXPECT_FALSE(p->typeCanTransform(fixed)) << fixed;
        EXPECT_FALSE(kivObject::kivObjectByType(fixed)->typeCanTransform(100)) << fixed;
    }
    EXPECT_TRUE(p->typeCanTransform(301));
    p->setDrillDownID(5);
    EXPECT_FALSE(p->typeCanTransform(301));  // a decision step cannot hold a drill-down
    EXPECT_TRUE(p->typeCanTransform(200));

    p->setIsNeedSave(false);
    // A type that cannot be changed to is ignored, so the object stays 100. The accepted change to
    // 101 also sets gH to 0 and records a parameter time stamp.
    p->setNewType(201);
    EXPECT_EQ(p->kivType(), 100);
    p->setNewType(101);
    EXPECT_EQ(p->kivType(), 101);
    EXPECT_EQ(p->gH(), 0);
    EXPECT_TRUE(p->parmTimestamp().has_value());
}

// The names are compared before the object takes its new one. Two absent names count as equal, so
// the drill-down is renamed in that case too, while a diagram with a name of its own keeps it.
TEST(ObjectRecord, RenameCarriesTheDrillDownOnlyWhenItSharedTheName) {
    struct Case {
        OptString objectName, diagramName;
        bool follows;
    };
    for (const Case& c : {Case{"Plan", "Plan", true}, Case{std::nullopt, std::nullopt, true},
                          Case{"Plan", "Other", false}, Case{std::nullopt, "Other", false}}) {
        auto o = kivObject::createWithName(c.objectName, platform::Rect{});
        auto d = makeRecord<kivDiagramm>(c.diagramName, platform::Rect{});
        o->setDrillDown(d);
        o->setName("New");
        EXPECT_EQ(o->name(), "New");
        EXPECT_EQ(d->name(), c.follows ? OptString("New") : c.diagramName);
    }
}

// Setting an equal name is no change and leaves no time stamp; a different name records one.
TEST(ObjectRecord, RenameToTheSameNameRecordsNothing) {
    auto o = plain("Same");
    o->setName("Same");
    EXPECT_FALSE(o->objectTimestamp().has_value());
    o->setName("Other");
    EXPECT_TRUE(o->parmTimestamp().has_value());
}

TEST(ObjectRecord, LinkReferenceAndURLs) {
    platform::Clock::set(100);
    auto o = plain();
    o->setLinkRef(std::string(""));
    EXPECT_EQ(o->linkRef(), std::nullopt);
    EXPECT_EQ(o->linkURL(), std::nullopt);
    o->setLinkRef(std::string("example.com/page"));
    o->setIsNeedSave(false);
    EXPECT_EQ(o->linkURL(), "http://example.com/page");
    EXPECT_EQ(o->linkRef(), "http://example.com/page");
    EXPECT_TRUE(o->isNeedSave());  // the rewrite records a change
    o->setLinkTitle(std::string(""));
    EXPECT_EQ(o->linkTitle(), std::nullopt);

    // With recording on, the opened address can be read back from the list.
    platform::Opener::setRecording(true);
    o->activateLink();
    EXPECT_EQ(platform::Opener::recorded(), (std::vector<std::string>{"http://example.com/page"}));

    o->setLinkRectValue(platform::Rect{0, 0, 10, 10});
    EXPECT_TRUE(o->isLinkPress(platform::Point{5, 5}));
    EXPECT_FALSE(o->isLinkPress(platform::Point{15, 5}));

    EXPECT_EQ(o->urlToObject(), std::nullopt);  // no GUID yet
    auto d = AppDelegate_Base::create();
    d->setKivGUID("G");
    o->setKivID(4);
    EXPECT_EQ(o->urlToObject(), "plenvio://local/GID:G-4");
    auto diagram = makeRecord<kivDiagramm>("D", platform::Rect{});
    EXPECT_EQ(diagram->urlToObject(), std::nullopt);
    // A diagram has no address of its own: it uses that of its parent object with a slash added,
    // and has none without a parent.
    diagram->setParent(o);
    EXPECT_EQ(diagram->urlToObject(), "plenvio://local/GID:G-4/");
}

// The posting type is kept in two flags: 2 sets calendar and reminders, 1 sets calendar alone, 0
// sets neither. Going from 2 to 1 must clear the reminders flag, and an unknown value such as 9
// clears both.
TEST(ObjectRecord, ExternalPostingTypes) {
    auto o = plain();
    EXPECT_EQ(o->extAppPostType(), 0);
    o->setExtAppPostType(2);
    EXPECT_TRUE(o->isCalendarPost());
    EXPECT_TRUE(o->isRemindersPost());
    EXPECT_EQ(o->extAppPostType(), 2);
    o->setExtAppPostType(1);
    EXPECT_FALSE(o->isRemindersPost());
    EXPECT_EQ(o->extAppPostType(), 1);
    o->setExtAppPostType(9);
    EXPECT_EQ(o->extAppPostType(), 0);
    EXPECT_FALSE(o->isCalendarPost());
}

// The direct setter stores the value without marking the object. The ordinary one compares first,
// so repeating 3 changes nothing and 4 marks it.
TEST(ObjectRecord, ListOrderAndFlowMode) {
    auto o = plain();
    o->setIsNeedSave(false);
    o->setListOrderDirect(3);
    EXPECT_FALSE(o->isNeedSave());
    o->setListOrder(3);
    EXPECT_FALSE(o->isNeedSave());
    o->setListOrder(4);
    EXPECT_TRUE(o->isNeedSave());
    o->setFlowMode(1);
    EXPECT_TRUE(o->isModalFlow());
}

// An empty mask means layer 0. Once any other bit is set, that default is gone: with bits 1 and 3
// the object is no longer in layer 0.
TEST(ObjectLayers, Membership) {
    auto o = plain();
    EXPECT_TRUE(o->isInLayer(0));
    EXPECT_FALSE(o->isInLayer(1));
    EXPECT_EQ(o->minLayer(), 0);

    o->setLayers(kivObject::layerBit(1) | kivObject::layerBit(3));
    EXPECT_EQ(o->minLayer(), 1);
    EXPECT_FALSE(o->isInLayer(2));
    EXPECT_TRUE(o->isInLayer(3));
    EXPECT_FALSE(o->isInLayer(0));

    o->setIsNeedSave(false);
    // Adding a layer it is already in, or removing one it is not in, leaves the object unmarked.
    o->addToLayer(3);
    EXPECT_FALSE(o->isNeedSave());
    o->removeFromLayer(2);
    EXPECT_FALSE(o->isNeedSave());
    o->removeFromLayer(3);
    EXPECT_TRUE(o->isNeedSave());
    EXPECT_FALSE(o->objectTimestamp().has_value());  // set directly, no change recorded

    o->addToLayer(31);
    // The mask reads as negative, so the bit of layer 31 is sign-extended into the upper half of
    // the 64-bit value. Code that compares whole masks has to allow for this.
    EXPECT_LT(static_cast<int64_t>(o->layers()), 0);
    EXPECT_TRUE(o->isInLayer(31));
    // The layer number wraps at 32, so 33 gives the bit of layer 1.
    EXPECT_EQ(kivObject::layerBit(33), kivObject::layerBit(1));
}

TEST(ObjectLayers, CommonLayers) {
    auto a = plain(), b = plain();
    EXPECT_TRUE(a->isCommonLayers(*b));
    b->setLayers(kivObject::layerBit(2));
    EXPECT_FALSE(a->isCommonLayers(*b));
    a->setLayers(kivObject::layerBit(2) | kivObject::layerBit(5));
    EXPECT_TRUE(a->isCommonLayers(*b));
    // Two empty masks count as sharing a layer. An empty mask against the explicit bit of layer 0
    // does not, as the next line shows.
    EXPECT_TRUE(plain()->isCommonLayersFor(0));
    EXPECT_FALSE(plain()->isCommonLayersFor(kivObject::layerBit(0)));  // an empty mask shares no bit
    EXPECT_TRUE(a->isCommonLayersFor(kivObject::layerBit(5)));
    // Bits above the lower 32 are not looked at, so this mask counts as empty and gives layer 0.
    EXPECT_EQ(kivObject::minLayerIn(0xFFFFFFFF00000000ULL), 0);
}

}  // namespace
