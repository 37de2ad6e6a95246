/*
 * Launches the application core on a fixed clock for each test, builds sample data in it and turns
 * trees and registries into lines of text that can be compared across stores. A test calls
 * makeRegistries first, since buildTree links its objects to those records, then exports the
 * returned diagram and compares the describe output before and after an import. The registries are
 * process-wide lists rather than members of the fixture, so switching to the second store has to
 * tear down and relaunch before anything is read there. Record ids stay out of the text because an
 * imported tree gets new ones.
 */
#pragma once
// The exchange tests' fixture: a launched store, a tree that uses every object type and every
// registry, a description of a tree and its registries for record-by-record comparison, a
// fingerprint of the store for "nothing changed", and a second store to import into.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/AppDelegate_Base.h"
#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivWorkResource.h"
#include "exchange/kivLntArchiver.h"
#include "execution/kivTiming.h"
#include "objects/kivFolder.h"
#include "objects/kivGroup.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/time/Clock.h"
#include "scheduling/calendars/kivCalendar.h"
#include "tests/common/TestHome.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/RecordSamples.h"
#include "tests/core/RegistryTestSupport.h"

namespace exchangetest {

// Owns the running delegate through a shared pointer. Tests reach the root diagram, the import
// folder, the database and the reported errors through it, and must fetch those again after
// switchToSecondStore replaces it.
class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override { launch(); }

    // Has to return void, because ASSERT_TRUE leaves the function with a plain return. Failing
    // inside SetUp keeps the test body from running; failing after a switch ends only this
    // function.
    void launch() {
        // Set before the delegate exists, so that whatever reads the clock during launch already
        // sees kNow. Tests place their own timestamps relative to it, such as kNow + 100 for a
        // later edit.
        platform::Clock::set(coretest::kNow);
        delegate = AppDelegate_Base::create();
        delegate->applicationDidFinishLaunchingBase();
        ASSERT_TRUE(delegate->importFolderDiagramm());
    }

    // A fresh home and a newly launched store in it: the "other installation".
    void switchToSecondStore(const std::string& name = "second") {
        // The order matters: unsaved diagrams are written while the old delegate still exists,
        // then the fixture lets go of it, and only then do the home and the process state change
        // for the new launch.
        kivDiagramm::saveDiagramms();
        delegate.reset();
        const auto second = plenvio_test::home() / name;
        std::filesystem::create_directories(second);
        // The last argument makes setenv overwrite a value that is already there; with 0 the
        // launch would go on using the first home.
        setenv("PLENVIO_HOME", second.c_str(), 1);
        platform::resetProcessState();
        launch();
    }

    // Only builds the path and creates nothing. The same name gives the same path, so a test can
    // export and import with two plain calls, but one that switches stores takes the path first
    // and keeps it.
    std::string lntPath(const std::string& name = "tree.lnt") const {
        return (plenvio_test::home() / name).string();
    }

    std::shared_ptr<AppDelegate_Base> delegate;
};

// ---- a tree that uses everything ----

struct Registries {
    // Handles to the records that makeRegistries registers, two of each kind, so a test can edit
    // one before exporting. The eight records are the "+ 8" that the round-trip test expects in a
    // store that has none of them.
    std::shared_ptr<kivCalendar> calendar, resourceCalendar;
    std::shared_ptr<kivWorkResource> person, machine;
    std::shared_ptr<kivMaterialResource> money, parts;
    std::shared_ptr<kivLocation> store, site;
};

// Builds a calendar with a split Monday and one exception of each of three kinds, and registers
// it. Times are seconds from midnight: 8 * 3600 + 1800 is 30600, or 08:30. mondayFrom has to lie
// before 12 * 3600, where the first interval ends.
inline std::shared_ptr<kivCalendar> sampleCalendar(const std::string& name, int64_t mondayFrom) {
    auto c = kivCalendar::create();
    c->setName(name);
    // A copy of the list, so the new Monday takes effect only through setWeekDays below. Slot 1
    // gets a new day object instead of an edit to the one that was there.
    auto days = c->weekDays();
    auto monday = std::make_shared<kivCalendarDay>();
    monday->insertTime(kivWorkingInterval{mondayFrom, 12 * 3600, 100});
    monday->insertTime(kivWorkingInterval{13 * 3600, 17 * 3600 + 1800, 80});
    days[1] = monday;
    c->setWeekDays(days);
    // Goes straight into the calendar's own list, unlike the week days. The month comes first: the
    // machine's exception below passes 12, 25.
    c->exceptions().push_back(kivCalendarException::annualExceptionWithMonth(5, 1));
    auto period = std::make_shared<kivCalendarException>();
    period->setType(kivCalendarException::kPeriod);
    period->setFrom(1700000000.0);
    period->setTo(1700600000.0);
    c->exceptions().push_back(period);
    auto oneDay = std::make_shared<kivCalendarException>();
    oneDay->setType(kivCalendarException::kOneDay);
    oneDay->setFrom(1701000000.0);
    auto short_ = std::make_shared<kivCalendarDay>();
    short_->insertTime(kivWorkingInterval{9 * 3600, 11 * 3600, 100});
    oneDay->setDayTimes(short_);
    c->exceptions().push_back(oneDay);
    // Called once the days and exceptions are complete, and before the calendar is registered, so
    // the sums cover everything set above.
    c->calculateSummaryTimes();
    kivCalendar::addCalendar(c);
    return c;
}

// Registers each record as well as returning it. Only the person and the euro are given a key
// here, so the rest must be recognised in some other way when the same file is imported twice.
inline Registries makeRegistries() {
    Registries r;
    r.calendar = sampleCalendar("Shift", 8 * 3600 + 1800);
    r.resourceCalendar = sampleCalendar("Machine week", 6 * 3600);
    r.person = kivWorkResource::create();
    r.person->setName("Ada");
    r.person->setShortName("A");
    r.person->setKey("person-key");
    r.person->setResourceType(0);
    r.person->setColorAlpha(0.5);
    r.person->setIcon(coretest::smallIcon());
    kivWorkResource::addWorkResource(r.person);
    r.machine = kivWorkResource::create();
    r.machine->setName("Press");
    r.machine->setResourceType(1);
    // No object in buildTree uses this calendar directly. It gets into the file only through the
    // machine, which covers the path from a resource to its calendar.
    r.machine->setCalendar(r.resourceCalendar);
    r.machine->addException(kivCalendarException::annualExceptionWithMonth(12, 25));
    kivWorkResource::addWorkResource(r.machine);
    r.money = kivMaterialResource::create();
    r.money->setName("Euro");
    r.money->setKey("EUR");
    r.money->setFractionDigits(2);
    kivMaterialResource::addMtResource(r.money);
    r.parts = kivMaterialResource::create();
    r.parts->setName("Bolts");
    r.parts->setUnits("pcs");
    r.parts->setUnitsName("pieces");
    r.parts->setResourceType(4);
    kivMaterialResource::addMtResource(r.parts);
    r.store = kivLocation::create();
    r.store->setName("Store");
    r.store->setLocationType(0);
    r.store->setAddress("1 Main Street");
    // Roles are bit flags, so one location can hold several at once.
    r.store->setLocationRoles(kivLocation::kWarehouse | kivLocation::kSource);
    kivLocation::addLocation(r.store);
    r.site = kivLocation::create();
    r.site->setName("Site");
    r.site->setLocationType(1);
    r.site->setAddress("https://example.com/site");
    kivLocation::addLocation(r.site);
    return r;
}

// The object already has its name and rectangle when the diagram takes it, and the caller gets it
// back to fill in the rest.
inline std::shared_ptr<kivObject> addObject(const std::shared_ptr<kivDiagramm>& d, int32_t type,
                                            const std::string& name, const platform::Rect& r) {
    auto o = kivObject::kivObjectByType(type);
    o->setName(name);
    o->setRect(r);
    d->addObject(o);
    return o;
}

// Returns the diagram that the object holds after the call, so calls can be chained to go deeper,
// as buildTree does with inner and deepest.
inline std::shared_ptr<kivDiagramm> nest(const std::shared_ptr<kivObject>& o) {
    o->addDrillDownUsing(0);
    return o->drillDown();
}

// A diagram holding every object type, with nested drill-downs (two levels below the top),
// every kind of registry use, timings, links and a shared image.
inline std::shared_ptr<kivDiagramm> buildTree(const std::shared_ptr<kivDiagramm>& holder, const Registries& reg) {
    // Under a folder, as an imported tree ends up: its start objects run when the folder times.
    auto top = addObject(holder, ObjectTypeFolder, "Project", platform::Rect{42, 42, 150, 120});
    auto d = nest(top);
    d->setName("Project plan");
    d->setIsFlagA(true);
    d->setChecklistNumber(2);
    const auto image = coretest::sampleImage();
    int x = 42;
    std::vector<std::shared_ptr<kivObject>> made;
    for (int32_t type : coretest::kObjectTypes) {
        // Groups are left out of the row because one is added by hand further down, together with
        // an object placed inside its frame.
        if (type == ObjectTypeDiagram || type == ObjectTypeGroup) continue;
        auto o = addObject(d, type, "T" + std::to_string(type), platform::Rect{double(x), 202, 120, 90});
        // Unit "none" reads back as "second" (the file has one code for both): use minutes.
        o->setTimeUnitType(TimeUnitMinute);
        // Objects are 120 wide, so a step of 160 leaves a gap of 40: they start at 42, 202, 362
        // and so on.
        x += 160;
        made.push_back(o);
    }
    // Finds the first object of a type among those made by the loop. The callers use the result
    // unchecked, so each type they ask for must be in coretest::kObjectTypes.
    auto byType = [&](int32_t t) {
        for (const auto& o : made)
            if (o->kivType() == t) return o;
        // A typed empty pointer, because a bare nullptr would give the lambda two different return
        // types.
        return std::shared_ptr<kivObject>();
    };
    auto process = byType(ObjectTypeCommonProcess);
    process->setDescription("Does the work");
    process->setListOrderDirect(3);
    process->setCompleteBonusDirect(40);
    // Replaces the minutes set in the loop. With the estimates below, describe prints "est
    // 7200/3600/7200/14400/600": expected, optimistic, most likely, pessimistic, late start.
    process->setTimeUnitType(TimeUnitHour);
    process->setExpectedTimeDirect(7200);
    process->setOptimisticTimeDirect(3600);
    process->setMostLikelyTimeDirect(7200);
    process->setPessimisticTimeDirect(14400);
    process->setLateStartTimeDirect(600);
    process->setColorRed(1);
    process->setColorGreen(0.2);
    process->setColorAlpha(0.5);
    process->setNameFontFace("DejaVu Sans");
    process->setNameFontSize(14);
    process->setLinkRefDirect("https://example.com/spec");
    process->setLinkTitleDirect("Spec");
    process->setImage(image);
    process->setCalendar(reg.calendar);
    auto plan = kivTiming::newTimingFor(process);
    plan->setStartDirect(1700000000.0);
    plan->setEndDirect(1700003600.0);
    plan->setProgress(1);
    plan->setMode(kivTiming::kPlan);
    process->setPlanTiming(plan);
    // Unlike the plan, this timing has no end set, is half done and is stopped, so the two cover
    // both a finished and an interrupted run.
    auto real = kivTiming::newTimingFor(process);
    real->setStartDirect(1700000100.0);
    real->setProgress(0.5f);
    real->setIsStopped(true);
    process->setRealTiming(real);
    auto assign = kivAssignment::create();
    assign->setResource(reg.person);
    // Printed by describe as "assign 0:Ada:50:2". The merge test searches for exactly that text,
    // so a change to the units, the add mode or the person's name has to be made there too.
    assign->setUnits(50);
    assign->setAddMode(2);
    process->addAssignment(assign);
    auto use = kivMaterialUsage::create();
    use->setResource(reg.money);
    use->setAmount(12.5);
    process->addMaterialUsage(use);
    auto alloc = kivAllocation::create();
    alloc->setLocation(reg.store);
    alloc->setLocationRoles(kivLocation::kWorkplace);
    // Both directions are needed: the process holds the allocation, and describe prints an
    // allocation only if it points back to the object being described.
    alloc->setObject(process);
    process->setAllocation(alloc);

    auto logistics = byType(ObjectTypeLogisticsProcess);
    logistics->setImage(image);  // the same picture: stored once
    auto from = kivAllocation::create();
    from->setLocation(reg.store);
    from->setObject(logistics);
    logistics->setAllocation(from);
    auto to = kivAllocation::create();
    // The only use of the site in the tree, so that record reaches the file through a destination
    // allocation alone.
    to->setLocation(reg.site);
    to->setLocationRoles(kivLocation::kDestination);
    to->setObject(logistics);
    to->setSubtype(kivAllocation::kDestination);
    logistics->setDestinationAllocation(to);

    auto decision = byType(ObjectTypeDecisionPoint);
    decision->setAltCount(3);
    decision->setStringC("Maybe");
    auto trigger = byType(ObjectTypeTrigger);
    trigger->setAltCount(TriggerTypeDelay);
    trigger->setObjectPeriodType(TimeUnitDay);
    trigger->setObjectPeriodLenght(2);
    auto buffer = byType(ObjectTypeTimeBuffer);
    buffer->setObjectDate(1700100000.0);

    // Links: process -> decision, decision (from its second option) -> buffer.
    auto l1 = kivLink::createWithFrom(process, decision);
    d->addLink(l1);
    auto l2 = kivLink::createWithFrom(decision, buffer);
    d->addLink(l2);
    l2->setPort(3);

    auto group = addObject(d, ObjectTypeGroup, "Team", platform::Rect{42, 402, 400, 200});
    // Lies inside the group's frame: x 122 to 242 within 42 to 442, and y 462 to 552 within 402 to
    // 602.
    auto member = addObject(d, ObjectTypeCommonResource, "Member", platform::Rect{122, 462, 120, 90});
    auto groupAssign = kivAssignment::create();
    // The only use of the machine, so the export has to look at the assignments of groups to find
    // it.
    groupAssign->setResource(reg.machine);
    group->addAssignment(groupAssign);
    group->setTimeUnitType(TimeUnitMinute);

    // Nested: the data process holds a diagram whose object holds another, using materials.
    auto inner = nest(byType(ObjectTypeDataProcess));
    auto step = addObject(inner, ObjectTypeCommonProcess, "Inner step", platform::Rect{42, 42, 120, 90});
    auto deepest = nest(step);
    auto leaf = addObject(deepest, ObjectTypeCommonProcess, "Leaf", platform::Rect{42, 42, 120, 90});
    auto rate = kivMaterialUsage::create();
    // The bolts are used nowhere else, so the export finds them only by going down two levels,
    // from this diagram through inner to deepest.
    rate->setResource(reg.parts);
    rate->setPeriodUnits(TimeUnitHour);
    rate->setAmount(4);
    rate->setIsProducing(true);
    leaf->addMaterialUsage(rate);
    auto folderInner = nest(byType(ObjectTypeFolder));
    auto note = addObject(folderInner, ObjectTypeComment, "Note", platform::Rect{42, 42, 120, 90});
    d->hierarchyReassign();
    // These four were created after the loop that sets minutes, so they get the unit here; the
    // group got its own above.
    for (const auto& o : {step, leaf, member, note}) o->setTimeUnitType(TimeUnitMinute);
    // The folder times its content again, as the import's folder will: the tree is settled.
    if (auto f = std::dynamic_pointer_cast<kivFolder>(top)) f->setIsUseTiming(true);
    // Comes last, so the store holds the tree as the folder's timing left it. The caller gets the
    // folder's content, not the folder: an import makes a new folder around it.
    kivDiagramm::saveDiagramms();
    return d;
}

// ---- descriptions for comparison ----

inline std::string fmt(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

inline std::string rectText(const platform::Rect& r) {
    return "(" + fmt(r.x) + "," + fmt(r.y) + "," + fmt(r.width) + "," + fmt(r.height) + ")";
}

// A missing timing is "-", and a missing start or end is -1. A timing with neither, at progress 0,
// not stopped and on port 0, reads "-1/-1/0/going/0".
inline std::string timingText(const std::shared_ptr<kivTiming>& t) {
    if (!t) return "-";
    return fmt(t->start().value_or(-1)) + "/" + fmt(t->end().value_or(-1)) + "/" + fmt(t->progress()) + "/" +
           (t->isStopped() ? "stopped" : "going") + "/" + std::to_string(t->outPort());
}

// Writes a diagram line, then one line per object, then the links. A nested diagram follows
// directly after the object that holds it, indented two more spaces. Nothing is sorted, so two
// trees compare equal only if their objects and links also come in the same order.
inline void describe(const std::shared_ptr<kivDiagramm>& d, std::vector<std::string>& out, const std::string& pad) {
    out.push_back(pad + "diagram " + d->name().value_or("") + " " + rectText(d->rect()) + " footer " +
                  std::to_string(d->isFlagA()) + " checklist " + std::to_string(d->checklistNumber()));
    for (const auto& o : d->kivObjects()) {
        std::ostringstream s;
        // Unset texts print as empty, so a missing name and an empty one look the same. An image
        // is represented by the length of its PNG data, with 0 for none.
        s << pad << " " << o->kivType() << " " << o->name().value_or("") << " [" << o->description().value_or("")
          << "] " << rectText(o->rect()) << " order " << o->listOrder() << " bonus " << o->completeBonus()
          << " unit " << o->timeUnitType() << " est " << o->expectedTimeDirect() << "/" << o->optimisticTimeDirect()
          << "/" << o->mostLikelyTimeDirect() << "/" << o->pessimisticTimeDirect() << "/"
          << o->lateStartTimeDirect() << " color " << o->colorRed() << "," << o->colorGreen() << ","
          << o->colorBlue() << "," << o->colorAlpha() << " font " << o->nameFontFace().value_or("") << ":"
          << o->nameFontSize() << " link " << o->linkRef().value_or("") << "|" << o->linkTitle().value_or("")
          << " image " << (o->image() ? o->image()->pngData().size() : 0) << " plan " << timingText(o->planTiming())
          << " real " << timingText(o->realTiming()) << " alt " << o->altCount();
        if (o->kivType() == ObjectTypeDecisionPoint)
            s << " options " << o->stringA().value_or("") << "|" << o->stringB().value_or("") << "|"
              << o->stringC().value_or("");
        if (o->kivType() == ObjectTypeTrigger) s << " period " << o->objectPeriodType() << ":" << o->objectPeriodLenght();
        if (o->kivType() == ObjectTypeTimeBuffer) s << " date " << fmt(o->objectDate().value_or(-1));
        if (o->kivType() == ObjectTypeGroup) {
            // The label size belongs to kivGroup and not to the base object, hence the cast; a
            // failed cast just leaves the label out.
            if (auto* g = dynamic_cast<kivGroup*>(o.get()))
                s << " label " << g->labelWidth() << "x" << g->labelHeight();
        }
        if (auto c = o->calendar()) s << " calendar " << c->name().value_or("");
        if (o->assignments()) {
            for (const auto& a : *o->assignments())
                s << " assign " << a->subtype() << ":" << (a->resource() ? a->resource()->name().value_or("") : "?")
                  << ":" << a->units() << ":" << a->addMode();
        }
        if (o->materialUsagesDirect()) {
            // Usages of other subtypes are passed over, so only the object's own ones are
            // compared.
            for (const auto& u : *o->materialUsagesDirect())
                if (u->subtype() == kivMaterialUsage::kOwn)
                    s << " uses " << (u->resource() ? u->resource()->name().value_or("") : "?") << ":" << u->amount()
                      << ":" << u->periodUnits() << ":" << u->isProducing();
        }
        if (auto a = o->allocation(); a && a->object() == o)
            s << " at " << (a->location() ? a->location()->name().value_or("") : "?") << ":" << a->locationRoles();
        if (auto a = o->destinationAllocation())
            s << " to " << (a->location() ? a->location()->name().value_or("") : "?") << ":" << a->locationRoles();
        out.push_back(s.str());
        if (o->haveDrillDown()) {
            if (auto inner = o->drillDown()) describe(inner, out, pad + "  ");
        }
    }
    for (const auto& l : d->kivLinks()) {
        std::ostringstream s;
        // Ends are given by name, since ids differ after an import; "?" marks an end that is
        // missing. Objects in one diagram therefore need distinct names for a wrong link to be
        // noticed.
        s << pad << " link " << (l->from() ? l->from()->name().value_or("") : "?") << " -> "
          << (l->to() ? l->to()->name().value_or("") : "?") << " port " << l->port() << " option " << l->outPort();
        for (int64_t i = 0; i < l->count(); ++i) s << " " << l->points()[i].point.x << "," << l->points()[i].point.y;
        out.push_back(s.str());
    }
}

inline std::vector<std::string> describe(const std::shared_ptr<kivDiagramm>& d) {
    std::vector<std::string> out;
    describe(d, out, "");
    return out;
}

inline std::string describeCalendar(const kivCalendar& c) {
    std::ostringstream s;
    s << c.name().value_or("");
    // Every slot of the week must hold a day, as each one is dereferenced. The Monday of "Shift"
    // prints as "[30600-43200@100 46800-63000@80 ]".
    for (const auto& day : c.weekDays()) {
        s << " [";
        for (const auto& t : day->times()) s << t.from << "-" << t.to << "@" << t.performance << " ";
        s << "]";
    }
    // All kinds share one format, so fields that a kind does not set show their defaults, with -1
    // for a missing start or end. Special working times count only by the number of their
    // intervals.
    for (const auto& e : c.exceptions()) {
        s << " ex" << e->type() << ":" << e->day() << "." << e->month() << ":" << fmt(e->from().value_or(-1)) << ":"
          << fmt(e->to().value_or(-1)) << ":" << (e->dayTimes() ? e->dayTimes()->timesCount() : 0);
    }
    return s.str();
}

// Every registry record and calendar with the fields the file carries, sorted by name.
inline std::vector<std::string> describeRegistries() {
    std::vector<std::string> out;
    for (const auto& r : kivWorkResource::workResources())
        out.push_back("work " + r->name().value_or("") + " " + r->shortName().value_or("") + " type " +
                      std::to_string(r->resourceType()) + " alpha " + fmt(r->colorAlpha()) + " icon " +
                      std::to_string(r->icon() != nullptr) + " calendar " +
                      (r->calendar() ? r->calendar()->name().value_or("") : "-") + " exceptions " +
                      std::to_string(r->exceptions() ? r->exceptions()->size() : 0));
    for (const auto& r : kivMaterialResource::materialResources())
        out.push_back("material " + r->name().value_or("") + " " + r->units().value_or("") + " " +
                      r->unitsName().value_or("") + " digits " + std::to_string(r->fractionDigits()) + " type " +
                      std::to_string(r->resourceType()));
    for (const auto& l : kivLocation::locations())
        out.push_back("location " + l->name().value_or("") + " type " + std::to_string(l->locationType()) + " " +
                      l->address().value_or("") + " roles " + std::to_string(l->locationRoles()));
    for (const auto& c : kivCalendar::calendars()) out.push_back("calendar " + describeCalendar(*c));
    // Sorts whole lines, so the order in which a store registered its records does not matter and
    // the kinds stay together by their leading word.
    std::sort(out.begin(), out.end());
    return out;
}

// Row counts of every record table and the calendars blob: equal fingerprints, same store.
inline std::string storeFingerprint(AppDelegate_Base& app) {
    std::string f;
    // A table is watched only if it is listed here, so a new record table has to be added. A query
    // without a value gives -1, which keeps it apart from an empty table's 0.
    for (const char* table : {"kiv_object", "kiv_link", "kiv_timing", "kiv_object_link", "kiv_work_resource",
                              "kiv_material_resource", "kiv_location"}) {
        f += std::string(table) + "=" +
             std::to_string(coretest::scalar(app.database(), std::string("SELECT COUNT(*) FROM ") + table).value_or(-1)) +
             " ";
    }
    f += "calendars=" + std::to_string(coretest::scalar(app.database(),
                                                        "SELECT length(calendars_data) FROM kiv_settings")
                                           .value_or(-1));
    // Counts the lists in memory next to the stored rows, so a refused import that left a record
    // registered but never saved it still changes the fingerprint.
    f += " listed=" + std::to_string(kivCalendar::calendars().size()) + "/" +
         std::to_string(kivWorkResource::workResources().size()) + "/" +
         std::to_string(kivMaterialResource::materialResources().size()) + "/" +
         std::to_string(kivLocation::locations().size());
    return f;
}

}  // namespace exchangetest
