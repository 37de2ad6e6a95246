// Styles and their manager: unique names, standard styles, overrides, the stored state in
// the defaults and the style in use across a restart.
#include <gtest/gtest.h>

#include "core/kivObject.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivRoundedRectPath.h"
#include "objects/kivStyle.h"
#include "objects/kivStylesManager.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/graphics/RecordingContext.h"

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

std::shared_ptr<kivStyle> userStyle(const std::string& name) {
    auto s = kivStyle::initWithScheme(0);
    s->setName(name);
    auto manager = kivStylesManager::shared();
    auto list = manager->styles();
    list.push_back(s);
    manager->setStyles(list);
    return s;
}

TEST(StylesManager, UniqueNames) {
    auto m = kivStylesManager::shared();
    EXPECT_EQ(m->safeNameWith("Pastel 3"), "Pastel");
    EXPECT_EQ(m->safeNameWith(" 12 \n3"), "");
    userStyle("Pastel");
    EXPECT_EQ(m->safeNameWith("Pastel 3"), "Pastel 1");
    EXPECT_EQ(m->safeNameWith("pastel"), "pastel");  // case-sensitive
    userStyle("A");
    for (int k = 1; k < 50; ++k) userStyle("A " + std::to_string(k));
    EXPECT_EQ(m->safeNameWith("A"), "A 49");  // taken, but the last candidate is kept
    // Standard styles count once they are built.
    EXPECT_EQ(m->safeNameWith("Draft"), "Draft");
    m->standartStyles();
    EXPECT_EQ(m->safeNameWith("Draft"), "Draft 1");
    // A new style from a scheme takes the scheme's name, made unique.
    EXPECT_EQ(kivStyle::initWithScheme(2)->name(), "Pastel 1");
}

TEST(StylesManager, StandardStyles) {
    auto m = kivStylesManager::shared();
    const auto& list = m->standartStyles();
    ASSERT_EQ(list.size(), 5u);
    const char* names[] = {"Draft", "Cyberpunk", "Pastel", "Blueprint", "Snowfield"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i]->name(), names[i]);
        EXPECT_EQ(list[i]->baseColorScheme(), i);
        EXPECT_TRUE(list[i]->isStandart());
    }
    EXPECT_EQ(&m->standartStyles(), &list);
    EXPECT_EQ(m->standartStyles()[3], list[3]);
    EXPECT_EQ(list[1]->shadowBlur(), 30);
    EXPECT_EQ(list[4]->groupAlpha(), 0.5);

    // Using a standard style sets the scheme and leaves no style in use.
    auto user = m->addNewStyle();
    m->use(user);
    ASSERT_TRUE(defaults().objectIsPresent(kivUsedStyleKey));
    m->use(list[3]);
    EXPECT_EQ(kivStyle::used(), nullptr);
    EXPECT_EQ(kivObject::diagramStyle(), 3);
    EXPECT_FALSE(defaults().objectIsPresent(kivUsedStyleKey));
}

TEST(StylesManager, CopiesOwnTheirOverrides) {
    auto original = kivStyle::initWithScheme(3);
    original->useColor(kivColor::colorWithRed(1, 0, 0, 1), ctActive);
    original->setNameFontFace(std::string("DejaVu Serif"));
    auto copy = kivStyle::initWithStyle(*original);
    EXPECT_NE(copy->uid(), original->uid());
    EXPECT_EQ(copy->baseColorScheme(), 3);
    EXPECT_EQ(copy->nameFontFace(), original->nameFontFace());
    copy->useAlpha(0.25, ctActive);
    EXPECT_EQ(original->getKivColor(ctActive)->alpha(), 1);
    EXPECT_EQ(copy->getKivColor(ctActive)->alpha(), 0.25);
    // Without an override, a record of the base table's value (a fresh one each time).
    auto fromTable = copy->getKivColor(ctDone);
    EXPECT_EQ(fromTable->color(), (platform::gfx::Color{0.5, 1, 0.2, 1}));
    EXPECT_NE(fromTable, copy->getKivColor(ctDone));
    // A base scheme outside the table keeps the preset.
    copy->setBaseColorScheme(7);
    ColorBuffer preset{0.5, 0.5, 0.5, 0.5};
    copy->setColor(ctDone, preset);
    EXPECT_EQ(preset, (ColorBuffer{0.5, 0.5, 0.5, 0.5}));
    EXPECT_EQ(copy->getColor(ctDone).color, platform::gfx::Color::black());
}

TEST(StylesManager, LifeCycleAcrossRestart) {
    kivObject::setDiagramStyle(0);
    {
        auto m = kivStylesManager::shared();
        auto a = m->addNewStyle();  // from the current scheme
        EXPECT_EQ(a->name(), "Draft");
        a->setBaseColorScheme(2);
        a->useColor(kivColor::colorWithRed(0.1, 0.2, 0.3, 0.7), ctActive);
        a->setShadowOffset({1.5, 2.5});
        m->use(a);
        EXPECT_EQ(kivObject::diagramStyle(), 2);
        auto b = m->addNewStyle();  // a copy of the style in use
        EXPECT_EQ(b->name(), "Draft 1");
        EXPECT_EQ(b->getKivColor(ctActive)->red(), 0.1);
        EXPECT_EQ(m->styles().size(), 2u);
        EXPECT_TRUE(m->isNeedSave());
        kivStylesManager::saveStyles();
        EXPECT_FALSE(m->isNeedSave());
        EXPECT_EQ(defaults().stringForKey(kivUsedStyleKey), a->uid()->string());
        // The options screen picks a scheme: the style is dropped, the remembered one stays.
        kivObject::setDiagramStyle(4);
        EXPECT_EQ(kivStyle::used(), nullptr);
    }
    platform::resetProcessState();  // a restart: the defaults file stays
    EXPECT_EQ(kivObject::diagramStyle(), 0);
    auto m = kivStylesManager::shared();
    ASSERT_EQ(m->styles().size(), 2u);
    auto used = kivStyle::used();
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used, m->styles()[0]);
    EXPECT_EQ(used->name(), "Draft");
    EXPECT_EQ(kivObject::diagramStyle(), 2);
    EXPECT_EQ(used->shadowOffset().width, 1.5);
    // Colours come back in single precision, bit for bit.
    auto c = used->getKivColor(ctActive);
    EXPECT_EQ(c->red(), static_cast<double>(0.1f));
    EXPECT_EQ(c->green(), static_cast<double>(0.2f));
    EXPECT_EQ(c->alpha(), static_cast<double>(0.7f));
    EXPECT_FALSE(m->standartStyles().empty());

    // Deleting the style in use drops it and forgets it.
    m->deleteStyle(used);
    EXPECT_EQ(kivStyle::used(), nullptr);
    EXPECT_FALSE(defaults().objectIsPresent(kivUsedStyleKey));
    EXPECT_EQ(m->styles().size(), 1u);
    m->deleteStyle(kivStyle::initWithScheme(1));  // not in the list: nothing
    EXPECT_EQ(m->styles().size(), 1u);
}

TEST(StylesManager, SavesOnlyAfterAChange) {
    auto m = kivStylesManager::shared();
    auto s = userStyle("Mine");
    m->use(s);
    defaults().removeObjectForKey(kivUsedStyleKey);
    m->setIsNeedSave(false);
    kivStylesManager::saveStyles();
    EXPECT_FALSE(defaults().objectIsPresent(kivStylesKey));
    EXPECT_FALSE(defaults().objectIsPresent(kivUsedStyleKey));
    // The class operation does nothing before the manager exists.
    platform::resetProcessState();
    kivStylesManager::saveStyles();
    EXPECT_FALSE(defaults().objectIsPresent(kivStylesKey));
}

TEST(StylesManager, DamagedStoredStateIsIgnored) {
    struct Case {
        std::vector<uint8_t> styles;
        const char* used;
    };
    // An archive of a list holding something other than a style.
    auto foreign = platform::KeyedArchiver::archivedData(
        platform::ArchiveValue(platform::ArchiveValue::Array{platform::ArchiveValue(std::string("x"))}));
    for (const Case& c : {Case{{'j', 'u', 'n', 'k'}, "x"}, Case{foreign, "not-a-uuid"}}) {
        platform::resetProcessState();
        platform::log::Capture log;
        defaults().setObject(c.styles, kivStylesKey);
        defaults().setObject(std::string(c.used), kivUsedStyleKey);
        auto m = kivStylesManager::shared();
        EXPECT_TRUE(m->styles().empty());
        EXPECT_EQ(kivStyle::used(), nullptr);
        EXPECT_TRUE(defaults().objectIsPresent(kivUsedStyleKey));  // left as stored
        EXPECT_EQ(log.contains("Stored styles are not readable"), c.styles.size() == 4);
    }
    // A remembered style that is not in the list.
    platform::resetProcessState();
    userStyle("Kept");
    kivStylesManager::shared()->stylesDidChanged();
    kivStylesManager::saveStyles();
    defaults().setObject(platform::newUUIDString(), kivUsedStyleKey);
    platform::resetProcessState();
    EXPECT_EQ(kivStylesManager::shared()->styles().size(), 1u);
    EXPECT_EQ(kivStyle::used(), nullptr);
}

// Writes a style record with only some of its keys.
class PartialStyle : public platform::Coding {
public:
    std::string codingClassName() const override { return "kivStyle"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        coder.encodeString("name", "Old");
        coder.encodeInt32("baseColorScheme", 3);
        coder.encodeFloat("shadowBlur", 4);
    }
    bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
};

TEST(StylesManager, ArchiveWithoutOffsetsReadsZero) {
    kivStyle::registerCodingClasses();
    auto data = platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::make_shared<PartialStyle>()));
    auto r = platform::KeyedUnarchiver::unarchivedObject<kivStyle>(data, {"kivStyle", "kivColor"});
    ASSERT_TRUE(r) << r.error();
    const auto& s = r.value();
    EXPECT_EQ(s->name(), "Old");
    EXPECT_EQ(s->baseColorScheme(), 3);
    EXPECT_EQ(s->shadowOffset().width, 0);
    EXPECT_EQ(s->shadowOffset().height, 0);
    EXPECT_EQ(s->shadowBlur(), 4);
    EXPECT_FALSE(s->uid());
    EXPECT_FALSE(s->nameFontFace());
    EXPECT_TRUE(s->colors().empty());
}

TEST(StylesManager, Fonts) {
    auto s = kivStyle::initWithScheme(0);
    EXPECT_EQ(s->nameFont(), platform::gfx::Font::boldSystemFont(15));
    EXPECT_EQ(s->descriptionFont(), platform::gfx::Font::systemFont(13));
    s->setNameFontFace(std::string("No Such Face"));
    s->setNameFontSize(18);
    EXPECT_EQ(s->nameFont(), platform::gfx::Font::boldSystemFont(18));
    s->setDescriptionFontFace(std::string("DejaVu Serif"));
    EXPECT_EQ(s->descriptionFont().family(), "DejaVu Serif");
    EXPECT_EQ(s->descriptionFont().size(), 13);
    s->setDescriptionLabelFontSize(11);
    EXPECT_EQ(s->boldDescriptionFont(), platform::gfx::Font::boldSystemFont(11));
}

TEST(RoundedRectPath, QuarterArcsWithoutClosing) {
    platform::gfx::RecordingContext ctx;
    kivRoundedRectPath(ctx, 10, 20, 100, 50, 5);
    const auto& ops = ctx.ops();
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[0].name, "moveTo");
    EXPECT_EQ(ops[0].values, (std::vector<double>{15, 20}));
    const double centres[4][2] = {{105, 25}, {105, 65}, {15, 65}, {15, 25}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ops[i + 1].name, "addArc");
        EXPECT_EQ(ops[i + 1].values[0], centres[i][0]);
        EXPECT_EQ(ops[i + 1].values[1], centres[i][1]);
        EXPECT_EQ(ops[i + 1].values[5], 0);
    }
    // The last arc ends at the start point.
    const auto& last = ops[4].values;
    EXPECT_NEAR(last[0] + last[2] * std::cos(last[4]), 15, 1e-6);
    EXPECT_NEAR(last[1] + last[2] * std::sin(last[4]), 20, 1e-6);
    EXPECT_EQ(last[4], static_cast<double>(-static_cast<float>(M_PI / 2)));
}

}  // namespace
