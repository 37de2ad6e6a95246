// The cacheProcess-wide diagram cache, the focus diagram, membership of objects and links, and
// the look-ups a diagram answers.
#include <gtest/gtest.h>

#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivFolder.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/files/SafeFileName.h"
#include "tests/core/CoreTestSupport.h"

using coretest::CoreTest;
using coretest::exec;
using coretest::scalar;

namespace {

// Holds one list of senders for each observed notification. The argument of received() is the
// position of the matching observe() call, counted from 0.
class DiagramCache : public CoreTest {
protected:
    // The list is shared by the observer and the fixture, so either may go first. A null sender
    // filter accepts posts from anyone. The return value is always empty; results come from
    // received().
    std::vector<const void*> observe(const char* name) {
        auto seen = std::make_shared<std::vector<const void*>>();
        platform::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [seen](const platform::Notification& n) { seen->push_back(n.sender); });
        observed.push_back(seen);
        return {};
    }
    // Runs the main loop until idle first, so that posts still waiting there are counted. The list
    // is never cleared: each call returns everything since observe(), which is why later checks
    // repeat earlier senders.
    std::vector<const void*> received(size_t i) {
        platform::RunLoop::main().runUntilIdle();
        return *observed[i];
    }
    std::vector<std::shared_ptr<std::vector<const void*>>> observed;
};

// The record belongs to no diagram until a test adds it. Its size is fixed at 150 by 100, and only
// its place can be chosen.
std::shared_ptr<kivObject> cacheProcess(const std::string& name, double x = 100, double y = 100) {
    return makeRecord<kivProcess>(name, platform::Rect{x, y, 150, 100});
}

TEST_F(DiagramCache, OneInstancePerIdentifier) {
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});
    d->save();
    uint64_t id = d->kivID();
    auto& cache = kivDiagramm::diagrammCache();
    EXPECT_EQ(std::count(cache.begin(), cache.end(), d), 1);
    // The diagram entered the cache when it was made, so adding it again must leave a single
    // entry.
    kivDiagramm::addDiagrammToCache(d);
    EXPECT_EQ(std::count(cache.begin(), cache.end(), d), 1);

    // A cached id answers the instance, even when the row changed since.
    exec(db(), "UPDATE kiv_object SET name='changed' WHERE object_id=" + std::to_string(id));
    // The row was changed behind the model's back. Getting the old name shows that a cached
    // diagram is answered without reading the database.
    EXPECT_EQ(kivDiagramm::loadByID(id), d);
    EXPECT_EQ(kivDiagramm::loadByID(id)->name(), "D");
    EXPECT_EQ(kivDiagramm::diagrammFromCacheByID(0), nullptr);

    // After release the row is read again, once.
    d.reset();
    // The local reference was dropped first, so nothing here keeps the old instance and the next
    // load has to build a new one from the row.
    kivDiagramm::releaseDiagramms();
    auto again = kivDiagramm::loadByID(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name(), "changed");
    // The load above put the new instance into the cache, so asking again gives the same one.
    EXPECT_EQ(kivDiagramm::loadByID(id), again);
}

// The same cached instance is asked for by the same id throughout, and only the flag changes. It
// is therefore the flag that hides it, not a missing cache entry.
TEST_F(DiagramCache, TemporaryIdentifiersAreNotFoundByID) {
    auto d = kivDiagramm::diagrammWithName("decoded", platform::Rect{});
    d->setKivID(77);
    d->setIsTemporaryID(true);
    EXPECT_EQ(kivDiagramm::diagrammFromCacheByID(77), nullptr);
    d->setIsTemporaryID(false);
    EXPECT_EQ(kivDiagramm::diagrammFromCacheByID(77), d);
}

TEST_F(DiagramCache, LoadByIDOfAnObjectAndByObjectID) {
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});
    auto o = cacheProcess("O");
    d->addObject(o);
    d->save();
    // Diagrams and objects share a table, so this id does have a row. It is refused because the
    // row is not a diagram's.
    EXPECT_EQ(kivDiagramm::loadByID(o->kivID()), nullptr);
    // An object's id leads to the diagram that holds it, while a diagram's id leads to the diagram
    // itself. Zero and unknown ids give null.
    EXPECT_EQ(kivDiagramm::loadByObjectID(o->kivID()), d);
    EXPECT_EQ(kivDiagramm::loadByObjectID(d->kivID()), d);
    EXPECT_EQ(kivDiagramm::loadByObjectID(0), nullptr);
    EXPECT_EQ(kivDiagramm::loadByObjectID(999), nullptr);
    EXPECT_EQ(kivObject::objectByID(o->kivID()), o);
}

// The root stands in whenever no focus is stored. Setting the root as focus is therefore the same
// as clearing it, and only a real change posts a notification.
TEST_F(DiagramCache, FocusRules) {
    observe(DiagramFocusedNotification);
    auto rootD = kivDiagramm::diagrammWithName("Root", platform::Rect{});
    rootD->setKivID(1);
    // The root comes from the application delegate, so it must be registered before the first
    // focus question.
    delegate->setRootDiagramm(rootD);
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});

    EXPECT_EQ(kivDiagramm::getFocusDiagramm(), rootD);
    kivDiagramm::setFocusDiagramm(rootD);  // the root is never stored: no change, no post
    EXPECT_TRUE(received(0).empty());

    kivDiagramm::setFocusDiagramm(d);
    kivDiagramm::setFocusDiagramm(d);  // the same focus again posts nothing more
    EXPECT_EQ(received(0), std::vector<const void*>{d.get()});
    EXPECT_EQ(kivDiagramm::getFocusDiagramm(), d);

    kivDiagramm::setFocusDiagramm(rootD);  // counts as nothing: the focus is cleared
    // A cleared focus is posted with a null sender. The first entry is the earlier post, since the
    // list keeps growing.
    EXPECT_EQ(received(0), (std::vector<const void*>{d.get(), nullptr}));
    EXPECT_EQ(kivDiagramm::getFocusDiagramm(), rootD);
}

TEST_F(DiagramCache, RemovalAnnouncesStoredDiagramsOnly) {
    observe(DiagramDeletedNotification);
    observe(DiagramFocusedNotification);
    auto stored = kivDiagramm::diagrammWithName("S", platform::Rect{});
    auto transient = kivDiagramm::diagrammWithName("T", platform::Rect{});
    kivDiagramm::setFocusDiagramm(stored);
    // Delivers the post from setting the focus before the steps under test begin. The result
    // itself isn't needed.
    received(1);

    // Setting the flag is enough to take the diagram out of the cache; no call to removeDiagramm
    // is made.
    transient->setIsTransientObject(true);  // leaves the cache silently
    auto& cache = kivDiagramm::diagrammCache();
    EXPECT_EQ(std::count(cache.begin(), cache.end(), transient), 0);
    EXPECT_TRUE(received(0).empty());

    kivDiagramm::removeDiagramm(stored);
    // Just one sender: the transient diagram left without a post, the stored one did not. The test
    // still holds the diagram, so its address can be compared.
    EXPECT_EQ(received(0), std::vector<const void*>{stored.get()});
    EXPECT_EQ(received(1).back(), nullptr);  // it was the focus
    EXPECT_EQ(std::count(cache.begin(), cache.end(), stored), 0);
}

// Nothing is saved by hand here. Both diagrams are reached through the cache, and the holder only
// through the diagram it was added to.
TEST_F(DiagramCache, SaveDiagrammsSavesEveryCachedDiagramWithItsObjects) {
    auto first = kivDiagramm::diagrammWithName("first", platform::Rect{});
    auto holder = cacheProcess("holder");
    first->addObject(holder);
    auto dd = kivDiagramm::diagrammWithName("made later", platform::Rect{});
    kivDiagramm::saveDiagramms();
    EXPECT_NE(first->kivID(), 0u);
    EXPECT_NE(dd->kivID(), 0u);
    EXPECT_NE(holder->kivID(), 0u);
}

TEST_F(DiagramCache, MembersReferToTheirDiagramByItsID) {
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});
    d->save();
    auto o = cacheProcess("O");
    d->addObject(o);
    EXPECT_EQ(o->diagramm(), d);
    // The diagram is saved before its members are added, so there is a real id for them to take
    // over.
    EXPECT_EQ(o->diagrammID(), d->kivID());
    auto o2 = cacheProcess("O2");
    d->addObject(o2);
    auto l = kivLink::createWithFrom(o, o2);
    d->addLink(l);
    EXPECT_EQ(l->diagramm(), d);
    EXPECT_EQ(l->diagrammID(), d->kivID());

    // The back references are weak: dropping the diagram frees it with its members.
    std::weak_ptr<kivDiagramm> wd = d;
    std::weak_ptr<kivObject> wo = o;
    std::weak_ptr<kivLink> wl = l;
    d.reset();
    o.reset();
    o2.reset();
    l.reset();
    // The cache holds the last strong reference to the diagram. If a member held its diagram
    // strongly, the two would keep each other alive and the checks below would fail.
    kivDiagramm::releaseDiagramms();
    EXPECT_TRUE(wd.expired());
    EXPECT_TRUE(wo.expired());
    EXPECT_TRUE(wl.expired());
}

TEST_F(DiagramCache, DeletingAnObjectDeletesItsLinks) {
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});
    auto a = cacheProcess("A"), b = cacheProcess("B"), c = cacheProcess("C");
    d->addObject(a);
    d->addObject(b);
    d->addObject(c);
    d->addLink(kivLink::createWithFrom(a, b));
    // One link leaves A, one arrives at A and one doesn't touch it. Deleting A must take the first
    // two and leave B to C.
    d->addLink(kivLink::createWithFrom(c, a));
    d->addLink(kivLink::createWithFrom(b, c));
    d->setLastRun(a);
    d->save();
    ASSERT_EQ(scalar(db(), "SELECT count(*) FROM kiv_link"), 3);

    d->deleteObject(a);
    EXPECT_EQ(d->kivObjects().size(), 2u);
    ASSERT_EQ(d->kivLinks().size(), 1u);
    EXPECT_EQ(d->kivLinks()[0]->from(), b);
    // The last-run reference is cleared as well; otherwise the diagram would go on naming an
    // object it no longer holds.
    EXPECT_EQ(d->lastRun(), nullptr);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_link"), 1);
    // The test still holds A, so its id can be read after the deletion, and the query shows that
    // the row is gone.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object WHERE object_id=" + std::to_string(a->kivID())), 0);
    EXPECT_TRUE(d->isNeedCheckStatus());

    // Moving out (removeObject) drops the links too but keeps the object's row.
    uint64_t bID = b->kivID();
    // Only the link B to C is left by now, and B is its start. Removing B must therefore empty the
    // list.
    d->removeObject(b);
    EXPECT_TRUE(d->kivLinks().empty());
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object WHERE object_id=" + std::to_string(bID)), 1);
}

// The two links run in opposite directions so that both cases are seen. The chosen option belongs
// to the object a link leaves, so it is reset only where that object is replaced.
TEST_F(DiagramCache, ReplaceObjectResetsTheChosenOption) {
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});
    auto a = cacheProcess("A"), b = cacheProcess("B"), n = cacheProcess("N");
    d->addObject(a);
    d->addObject(b);
    auto out = kivLink::createWithFrom(a, b);
    out->setOutPort(2);
    auto in = kivLink::createWithFrom(b, a);
    in->setOutPort(1);
    d->addLink(out);
    d->addLink(in);
    // Cleared so that the check below can tell that replaceObject set it again.
    out->setIsNeedSave(false);
    d->replaceObject(a, n);
    EXPECT_EQ(out->from(), n);
    EXPECT_EQ(out->outPort(), 0u);
    EXPECT_TRUE(out->isNeedSave());
    EXPECT_EQ(in->to(), n);
    EXPECT_EQ(in->outPort(), 1u);  // left b, not the replaced object
    // The new object was never added by the test: replaceObject does that, and it goes to the end
    // of the list instead of taking A's place.
    EXPECT_EQ(d->kivObjects(), (kivDiagramm::ObjectList{b, n}));
}

TEST_F(DiagramCache, LookupsByIdentifierGUIDAndListNumber) {
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});
    auto a = cacheProcess("A"), b = cacheProcess("B"), fresh = cacheProcess("new");
    d->addObject(a);
    d->addObject(b);
    d->save();
    // Added after the save, so it still has id 0 while the other two have real ones.
    d->addObject(fresh);
    a->setListOrderDirect(3);
    b->setListOrderDirect(5);
    EXPECT_EQ(d->objectByID(b->kivID()), b);
    EXPECT_EQ(d->objectByID(d->kivID()), nullptr);  // the diagram itself is not a member
    EXPECT_EQ(d->objectByID(0), fresh);              // 0: the first object not saved yet
    EXPECT_EQ(d->objectByGUID(*b->kivGUID()), b);
    EXPECT_EQ(d->objectByGUID("nothing"), nullptr);
    EXPECT_EQ(d->objectByListOrder(5), b);
    EXPECT_EQ(d->objectByListOrder(0), nullptr);
    // Links from an exchange file find their ends by GUID.
    auto l = kivLink::create();
    l->setFromGUID(a->kivGUID());
    l->setToGUID("missing");
    // This flag asks for the GUIDs to be resolved. Without it relinkLinkByGUID changes nothing, as
    // the second call shows.
    l->setIsNeedLink(true);
    d->relinkLinkByGUID(l);
    EXPECT_EQ(l->from(), a);
    EXPECT_EQ(l->to(), nullptr);
    // The flag is cleared even though one end was not found, so an end that is missing now isn't
    // looked for again by a later call.
    EXPECT_FALSE(l->isNeedLink());
    l->setFromGUID(b->kivGUID());
    d->relinkLinkByGUID(l);  // resolved already: left alone
    EXPECT_EQ(l->from(), a);
    EXPECT_TRUE(d->persentListOrder(3));
    EXPECT_FALSE(d->persentListOrder(4));
    // Zero stands for no number, so it never counts as present.
    EXPECT_FALSE(d->persentListOrder(0));
}

// The names are chosen so that some patterns match on both levels and some only below, which makes
// the order of the search visible.
TEST_F(DiagramCache, FindByNameSearchesHereFirstThenDrillDowns) {
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});
    auto holder = cacheProcess("Holder"), plain = cacheProcess("Invoice CHECK");
    d->addObject(holder);
    d->addObject(plain);
    auto sub = kivDiagramm::diagrammWithName("Sub", platform::Rect{});
    // Both directions are set by hand here: the holder leads down to the diagram, and the diagram
    // names the holder as its parent.
    holder->setDrillDown(sub);
    sub->setParent(holder);
    auto deep = cacheProcess("Deep check"), only = cacheProcess("Only below");
    sub->addObject(deep);
    sub->addObject(only);
    sub->addObject(cacheProcess(std::string(60, 'a') + "!"));  // catastrophic for the pattern below

    struct Case {
        std::optional<std::string> pattern;
        std::shared_ptr<kivObject> expected;
    };
    // "check" also matches "Deep check" one level down, but the diagram's own objects are tried
    // first, so "Invoice CHECK" wins.
    const Case cases[] = {
        {"check", plain},                // case-insensitive, anywhere in the name
        {"^deep", deep},                 // not here, so found below
        {"below$", only},
        {"nowhere", nullptr},
        {std::nullopt, nullptr},
        {"([unclosed", nullptr},         // an invalid pattern finds nothing
        {"^(a+)+$", nullptr},            // bounded: gives up instead of hanging
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern.value_or("<none>"));
        EXPECT_EQ(d->findObjectByName(c.pattern), c.expected);
    }
}

TEST_F(DiagramCache, NameSearchEndsAtTheFirstTimeOutAndSaysSo) {
    // The first name makes the pattern run out of time; the second would match it at once.
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});
    // The pattern can split 60 letters into groups in 2^59 ways, and the final "!" makes each of
    // them fail. This object comes first, so the search meets it before any name that would match.
    d->addObject(cacheProcess(std::string(60, 'a') + "!"));
    auto holder = cacheProcess("Holder");
    d->addObject(holder);
    auto sub = kivDiagramm::diagrammWithName("Sub", platform::Rect{});
    holder->setDrillDown(sub);
    sub->setParent(holder);
    sub->addObject(cacheProcess("aaaa"));
    // Makes the count below cover this search alone.
    delegate->clearReportedErrors();

    // "aaaa" in the drill-down would match, but the time-out ends the whole search and not just
    // the attempt on one name.
    EXPECT_EQ(d->findObjectByName("^(a+)+$"), nullptr);
    // One report for the search, however many names or levels were still to come.
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_EQ(delegate->reportedErrors()[0], "The search for \"^(a+)+$\" took too long and was stopped.");
    // Without the slow name the same search finds the object below.
    EXPECT_EQ(sub->findObjectByName("^(a+)+$"), sub->kivObjects()[0]);
}

TEST_F(DiagramCache, FileNamesPassTheSafeFileNameRule) {
    auto d = kivDiagramm::diagrammWithName("", platform::Rect{});
    // Covers path steps upwards, a leading dot, both kinds of slash, a line break and a name of
    // spaces only.
    for (const char* name : {"../../etc/passwd", ".hidden", "a/b\\c", "line\nbreak", "   "}) {
        d->setName(name);
        const std::string file = d->nameAsFile();
        // Compares with the shared rule, while the two checks after it test the outcome itself.
        // They would still catch a fault in the rule that both sides of this line have in common.
        EXPECT_EQ(file, platform::safeFileName(name)) << name;
        EXPECT_EQ(file.find_first_of("/\\\n"), std::string::npos) << file;
        // front() needs a name that isn't empty. Even the blank name meets this, as it turns into
        // "diagram".
        EXPECT_NE(file.front(), '.') << file;
    }
    d->setName("   ");
    EXPECT_EQ(d->nameAsFile(), "diagram");
}

// Builds the display name up from the weakest source to the strongest: the id in brackets, then
// the description, then the name. Each one set hides those before it.
TEST_F(DiagramCache, NamesForFilesAndDisplay) {
    auto d = kivDiagramm::diagrammWithName("", platform::Rect{});
    EXPECT_EQ(d->nameAsFile(), "diagram");
    d->setKivID(12);
    EXPECT_EQ(d->safeName(), "[12]/");
    d->setDescription("About");
    EXPECT_EQ(d->safeName(), "About");
    d->setName("Plan");
    EXPECT_EQ(d->safeName(), "Plan");
    EXPECT_EQ(d->nameAsFile(), "Plan");

    auto holder = cacheProcess("Holder");
    auto sub = kivDiagramm::diagrammWithName(std::nullopt, platform::Rect{});
    sub->setParent(holder);
    // With neither a name nor a description of its own, a drill-down shows the name of the object
    // it hangs under.
    EXPECT_EQ(sub->safeName(), "Holder");
}

TEST_F(DiagramCache, PropertiesInInheritedFields) {
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});
    EXPECT_TRUE(d->isSyncPlan());
    // Cleared first so that the next check proves that changing the active layer marks the diagram
    // for saving.
    d->setIsNeedSave(false);
    d->setActiveLayer(3);
    EXPECT_TRUE(d->isNeedSave());
    EXPECT_EQ(d->layers(), 3u);  // the whole field, not a mask
    d->setGanttPortraitNamesWidth(120);
    d->setGanttLandscapeNamesWidth(240);
    d->setIsSyncPlan(false);
    d->save();
    uint64_t id = d->kivID();
    d.reset();
    // Together with dropping the local reference, this forces a read from the database, so the
    // values below come from the stored row.
    kivDiagramm::releaseDiagramms();
    auto back = kivDiagramm::loadByID(id);
    EXPECT_EQ(back->activeLayer(), 3);
    EXPECT_EQ(back->ganttPortraitNamesWidth(), 120);
    // The two widths differ on purpose: if they shared a field, or were swapped on loading, one of
    // the checks would fail.
    EXPECT_EQ(back->ganttLandscapeNamesWidth(), 240);
    EXPECT_FALSE(back->isSyncPlan());
}

// The folder has two diagrams under it, and what tells them apart is the folder's drill-down: it
// points to Main, while Version only names the folder as its parent.
TEST_F(DiagramCache, FolderQuestions) {
    // top holds a folder whose main diagram holds a cacheProcess drilling down into `inner`.
    auto top = kivDiagramm::diagrammWithName("Top", platform::Rect{});
    auto folder = makeRecord<kivFolder>("Folder", platform::Rect{});
    folder->setKivRefGUID("REF-F");
    folder->setAltCount(2);
    top->addObject(folder);
    auto main = kivDiagramm::diagrammWithName("Main", platform::Rect{});
    main->setParent(folder);
    folder->setDrillDown(main);
    auto version = kivDiagramm::diagrammWithName("Version", platform::Rect{});
    version->setParent(folder);
    auto step = cacheProcess("Step");
    main->addObject(step);
    auto inner = kivDiagramm::diagrammWithName("Inner", platform::Rect{});
    inner->setParent(step);
    step->setDrillDown(inner);

    // A diagram with no parent counts as being in the main version.
    EXPECT_TRUE(top->inMainFolderVersion());
    EXPECT_TRUE(main->inMainFolderVersion());
    EXPECT_FALSE(version->inMainFolderVersion());
    EXPECT_TRUE(inner->inMainFolderVersion());  // asks its parent's diagram

    // The way up goes from Inner through Step to Main, and stops there because Main's parent is
    // the folder.
    EXPECT_EQ(inner->folderDiagramm(), main);
    EXPECT_EQ(main->folderDiagramm(), main);
    EXPECT_EQ(inner->folderName(), "Folder");
    EXPECT_EQ(main->folderName(), "Folder");
    // There is no folder above Top, so it answers with its own name.
    EXPECT_EQ(top->folderName(), "Top");

    EXPECT_EQ(main->kivRefGUID(), "REF-F");           // a folder's diagram takes the folder's
    EXPECT_EQ(inner->kivRefGUID(), std::nullopt);     // an ordinary drill-down keeps its own
    // The value is the folder's alternative count, set to 2 above. Inner hangs under an ordinary
    // object and gets 0.
    EXPECT_EQ(main->syncMode(), 2);
    EXPECT_EQ(inner->syncMode(), 0);
    top->setKivID(1);
    EXPECT_EQ(top->syncMode(), 0);  // the cloud is off
}

TEST_F(DiagramCache, NewObjectsAreMarkedAndTakeTheTransientFlag) {
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{});
    // Set before the object is added, because addNewObject passes the flag on from the diagram.
    d->setIsTransientObject(true);
    auto o = cacheProcess("O");
    // Cleared so that the check below shows addNewObject marking the object.
    o->setIsNeedSave(false);
    d->addNewObject(o);
    EXPECT_TRUE(o->isNeedSave());
    EXPECT_TRUE(o->isTransientObject());
    EXPECT_EQ(o->layers(), 0u);  // no layer list: the mask stays empty
    EXPECT_TRUE(d->isNeedCheckStatus());
    d->save();
    // Saving the transient diagram gives its member no id and writes no row, even though the
    // object is marked for saving.
    EXPECT_EQ(o->kivID(), 0u);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object"), 0);
}

}  // namespace
