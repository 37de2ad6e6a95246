// The material registry: rows, archives, look-ups, the merge, and amounts formatted through
// the platform's number formatter.
#include <gtest/gtest.h>

#include "core/kivMaterialResource.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/RegistryTestSupport.h"

using coretest::CoreTest;
using coretest::exec;
using coretest::scalar;

namespace {

// Adds nothing to CoreTest; it only gives these tests a suite name while they use the fixture's
// db() and delegate.
class MaterialResourceRegistry : public CoreTest {};

// Builds a material in memory without registering it, so it has no row until addMtResource() or
// save() is called. The names stay unset, and the tests that need them set them afterwards.
std::shared_ptr<kivMaterialResource> material(int32_t type, std::optional<std::string> key, std::optional<std::string> units,
                                              int64_t digits = 0) {
    auto m = kivMaterialResource::create();
    m->setResourceType(type);
    m->setKey(std::move(key));
    m->setUnits(std::move(units));
    m->setFractionDigits(digits);
    return m;
}

TEST_F(MaterialResourceRegistry, RowRoundTrip) {
    auto m = material(4, "BOLT", "pcs", 2);
    m->setName("Bolt");
    m->setShortName("B");
    m->setUnitsName("pieces");
    m->setIcon(coretest::smallIcon());
    m->setKivBaseMtID(9);
    m->setBaseRate(2.5);
    m->setFlags(0x41);
    m->setIsNeedSave(true);
    kivMaterialResource::addMtResource(m);
    ASSERT_NE(m->kivID(), 0u);

    // The registry hands out the very objects that were added, as the look-up test below shows.
    // Loading again makes the checks read what the row holds instead of the values still in m.
    kivMaterialResource::loadMaterialResources();
    auto back = kivMaterialResource::materialResources().at(0);
    EXPECT_EQ(back->kivID(), m->kivID());
    EXPECT_EQ(back->resourceType(), 4);
    EXPECT_EQ(back->flags(), 0x41);
    EXPECT_EQ(back->name(), "Bolt");
    EXPECT_EQ(back->shortName(), "B");
    EXPECT_EQ(back->key(), "BOLT");
    EXPECT_EQ(back->units(), "pcs");
    EXPECT_EQ(back->unitsName(), "pieces");
    EXPECT_NE(back->icon(), nullptr);
    EXPECT_EQ(back->kivBaseMtID(), 9u);
    EXPECT_DOUBLE_EQ(back->baseRate(), 2.5);
    EXPECT_EQ(back->fractionDigits(), 2);
    // The test sets no timestamp itself, so the expected value is one the class has filled in.
    EXPECT_EQ(back->timestamp(), coretest::kNow);
    // m was marked as needing a save before it was added; an object read from its row starts out
    // unmarked.
    EXPECT_FALSE(back->isNeedSave());
    auto base = AppDelegate_Base::kivGUID();
    // With neither a key nor an id there is nothing to build an identifier from, so the result is
    // nullopt and not a text with a zero id.
    EXPECT_EQ(material(0, std::nullopt, std::nullopt)->kivGUID(), std::nullopt);
    back->setKey(std::nullopt);
    // Without a key the identifier is put together from the base, the marker and the row id: base
    // X and id 7 give X-MR-7.
    EXPECT_EQ(back->kivGUID(), *base + "-MR-" + std::to_string(back->kivID()));
}

TEST_F(MaterialResourceRegistry, FractionDigitsReadAsRealTruncated) {
    exec(db(), "INSERT INTO kiv_material_resource (mr_name,mr_fraction_digits) VALUES ('x',3.9)");
    // The row was inserted by SQL and no load was asked for, so this call has to fetch it. The
    // stored 3.9 becomes 3, where rounding would give 4.
    EXPECT_EQ(kivMaterialResource::materialResources().at(0)->fractionDigits(), 3);
}

TEST_F(MaterialResourceRegistry, LookUpsByModeAndMatching) {
    auto a = material(1, "K-A", "kg");
    a->setName("Flour");
    a->setShortName("F");
    a->setUnitsName("kilograms");
    auto b = material(1, std::nullopt, "l");
    b->setName("Milk");
    kivMaterialResource::addMtResource(a);
    kivMaterialResource::addMtResource(b);
    // The second argument selects the text to compare: 3 the units name, 1 the name, 2 the short
    // name and 0 the identifier. The result is the registered object itself, not a copy.
    EXPECT_EQ(kivMaterialResource::mtResourceByString("kilograms", 3), a);
    EXPECT_EQ(kivMaterialResource::mtResourceByString("Milk", 1), b);
    EXPECT_EQ(kivMaterialResource::mtResourceByString("F", 2), a);
    // b has no key, so its identifier is the one generated from its row id, and it must still be
    // found by it.
    EXPECT_EQ(kivMaterialResource::mtResourceByString(b->kivGUID(), 0), b);
    EXPECT_EQ(kivMaterialResource::mtResourceByID(a->kivID()), a);

    auto imported = material(1, "K-B", std::nullopt);
    imported->setName("Milk");
    // No registered material has the key K-B, so the match falls back to the name and finds Milk.
    EXPECT_EQ(kivMaterialResource::equalResource(imported), b);
    imported->setKey("K-A");
    // The name still says Milk, but K-A is now a known key. A key match outranks a name match, so
    // the result is Flour.
    EXPECT_EQ(kivMaterialResource::equalResource(imported), a);
}

TEST_F(MaterialResourceRegistry, MergeTakesTypeAndDigitsNotTheBase) {
    auto mine = material(1, "K", "kg", 1);
    mine->setKivBaseMtID(5);
    mine->setBaseRate(3);
    mine->setUnitsName("kilo");
    mine->setTimestamp(100.0);
    auto theirs = material(3, std::nullopt, "t", 4);
    theirs->setKivBaseMtID(8);
    theirs->setBaseRate(7);
    theirs->setTimestamp(50.0);
    // The timestamps decide: 50 is older than 100, so even the fields that differ stay untouched.
    mine->updateFrom(*theirs);  // older import: nothing
    EXPECT_EQ(mine->resourceType(), 1);
    EXPECT_EQ(mine->units(), "kg");

    theirs->setTimestamp(200.0);
    mine->updateFrom(*theirs);
    // With 200 against 100 the import wins, and its type, digits and units are taken over. A text
    // the import leaves unset does not erase the existing one.
    EXPECT_EQ(mine->resourceType(), 3);
    EXPECT_EQ(mine->fractionDigits(), 4);
    EXPECT_EQ(mine->units(), "t");
    EXPECT_EQ(mine->unitsName(), "kilo");  // absent in the import
    EXPECT_EQ(mine->key(), "K");
    // The base material and its rate stay at 5 and 3 although the newer import carries 8 and 7.
    EXPECT_EQ(mine->kivBaseMtID(), 5u);
    EXPECT_DOUBLE_EQ(mine->baseRate(), 3);
    // The merge also takes over the import's timestamp, so the next comparison is made against 200
    // and no longer against 100.
    EXPECT_EQ(mine->timestamp(), 200.0);
    EXPECT_TRUE(mine->isNeedSave());
}

TEST_F(MaterialResourceRegistry, ArchiveKeepsBaseRateInSinglePrecision) {
    auto m = material(5, "P", "pcs", 2);
    m->setKivID(11);
    m->setName("Part");
    m->setUnitsName("pieces");
    m->setKivBaseMtID(4);
    // 0.1 has no exact binary form, so narrowing it to float changes the value. The exact
    // comparison below would fail if the archive kept the full double.
    m->setBaseRate(0.1);
    m->setTimestamp(99.0);
    m->setIcon(coretest::smallIcon());
    auto back = coretest::archiveRoundTrip(m, "kivMaterialResource");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->kivID(), 11u);
    EXPECT_EQ(back->resourceType(), 5);
    EXPECT_EQ(back->name(), "Part");
    EXPECT_EQ(back->units(), "pcs");
    EXPECT_EQ(back->unitsName(), "pieces");
    EXPECT_EQ(back->kivBaseMtID(), 4u);
    EXPECT_EQ(back->baseRate(), static_cast<double>(0.1f));
    EXPECT_EQ(back->fractionDigits(), 2);
    EXPECT_EQ(back->timestamp(), 99.0);
    EXPECT_NE(back->icon(), nullptr);
    // An unarchived material is marked as needing a save, unlike one loaded from its row.
    EXPECT_TRUE(back->isNeedSave());
}

TEST_F(MaterialResourceRegistry, AmountTexts) {
    struct Case {
        const char* what;
        int32_t type;
        std::optional<std::string> key, units;
        int64_t digits;
        double value;
        std::string expected;
    };
    // Money formatting needs both type 0 and a key of three characters. It puts the symbol in
    // front and shows two decimals even where the material asks for 0. Otherwise the digits are an
    // upper limit, so 12.5 with 2 digits stays 12.5, and the units follow only if they are set.
    const Case cases[] = {
        {"currency with its own symbol", 0, "EUR", "€", 2, 12.5, "€12.50"},
        {"currency with the code's symbol", 0, "USD", std::nullopt, 0, 12.5, "$12.50"},
        {"four-character key: plain and units", 0, "EURO", "€", 2, 12.5, "12.5 €"},
        {"key of three characters but not money", 1, "EUR", "kg", 2, 12.5, "12.5 kg"},
        {"scientific above five digits", 1, std::nullopt, std::nullopt, 6, 12345, "1.2345E4"},
        {"five digits at most", 1, std::nullopt, "l", 5, 1.1234567, "1.12346 l"},
        {"whole numbers, no grouping", 1, std::nullopt, std::nullopt, 0, 12345.6, "12346"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(material(c.type, c.key, c.units, c.digits)->stringForValue(c.value), c.expected);
    }
}

TEST_F(MaterialResourceRegistry, SafeUnitTexts) {
    auto empty = material(1, std::nullopt, "");
    empty->setUnitsName("");
    EXPECT_EQ(empty->safeUnits(), "");  // an empty text counts as set
    // The two texts treat empty strings differently: an empty units name is passed over and ends
    // in the default word, while empty units are returned as they are.
    EXPECT_EQ(empty->safeUnitsName(), "units");
    auto none = material(1, std::nullopt, std::nullopt);
    EXPECT_EQ(none->safeUnits(), "units");
    EXPECT_EQ(none->safeUnitsName(), "units");
    auto named = material(1, std::nullopt, std::nullopt);
    named->setUnitsName("litres");
    // Units that were never set are replaced by the units name before the default word is
    // considered.
    EXPECT_EQ(named->safeUnits(), "litres");
    auto euro = material(0, "EUR", std::nullopt);
    // For a means of payment with a currency code as its key, both texts come from the code, as
    // neither was set here.
    EXPECT_EQ(euro->safeUnits(), "€");
    EXPECT_EQ(euro->safeUnitsName(), "€");
}

TEST_F(MaterialResourceRegistry, NamesAndDelete) {
    EXPECT_EQ(kivMaterialResource::mtResourceTypeName(0), "Means of payment");
    EXPECT_EQ(kivMaterialResource::mtResourceTypeName(2), "Energy resource");
    EXPECT_EQ(kivMaterialResource::mtResourceTypeName(5), "Product");
    // An unknown type gets a name of its own here, whereas its sign is drawn as that of a product.
    EXPECT_EQ(kivMaterialResource::mtResourceTypeName(9), "Unknown type");
    auto k = material(1, "KEY", std::nullopt);
    k->setName("");
    k->setShortName("");
    // Empty texts do not win by being shortest: the short name and the name are both skipped and
    // the key is used.
    EXPECT_EQ(k->shortestName(), "KEY");

    kivMaterialResource::addMtResource(k);
    // The id is noted before the delete, so the look-up does not depend on what the delete leaves
    // in k.
    uint64_t id = k->kivID();
    kivMaterialResource::deleteMtResource(k);
    EXPECT_EQ(kivMaterialResource::mtResourceByID(id), nullptr);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_material_resource"), 0);
}

}  // namespace

namespace {

TEST_F(MaterialResourceRegistry, FailedLoadKeepsTheRowsAndFailedWriteStaysDirty) {
    exec(db(), "INSERT INTO kiv_material_resource (mr_name) VALUES ('Flour')");
    // Renaming a column makes the registry's select fail while the row itself stays in the table.
    exec(db(), "ALTER TABLE kiv_material_resource RENAME COLUMN mr_units TO mr_units_old");
    EXPECT_TRUE(kivMaterialResource::materialResources().empty());
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    // The list is empty only because the load failed. Saving it must not be taken as an order to
    // remove the rows that are missing from it.
    kivMaterialResource::saveResources();
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_material_resource"), 1);

    auto m = material(1, std::nullopt, "kg");
    m->save();  // the insert names the missing column: reported, nothing written
    EXPECT_EQ(m->kivID(), 0u);
    // The object keeps id 0 and its mark, so a later save still sees it as a new material to
    // insert.
    EXPECT_TRUE(m->isNeedSave());
    // One report comes from the load and one from the insert, so saveResources() in between added
    // none.
    EXPECT_EQ(delegate->reportedErrors().size(), 2u);
}

}  // namespace
