// The new-project wizard through the UI kit's test access: typing the name names the first
// target, "Create" builds and asks the screen to show the new diagram, Cancel builds nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/screens/kivRootViewController.h"
#include "core/kivDiagramm.h"
#include "navigation/kivNewProjectController.h"
#include "navigation/kivNewProjectRootController.h"
#include "tests/core/LaunchedStore.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

namespace {

namespace driver = platform::ui::driver;
using platform::ui::IndexPath;

// Stands in for the main screen: a request to show a diagram is only noted, in call order, so a
// test can read how often it came and with which id.
class RecordingRootScreen : public kivRootViewController {
public:
    void showDiagramm(uint64_t id) override { shown.push_back(id); }
    std::vector<uint64_t> shown;
};

class NewProjectWizard : public coretest::LaunchedStore {
protected:
    platform::Database& db() { return delegate->database(); }
    // Each test calls this first, since form stays null until then. The wizard gets rootScreen as
    // its delegate and is presented without animation; the form is read only after settle() has
    // let the presentation finish. The function returns void because the ASSERT_ macros need that.
    void open(platform::ui::Idiom idiom = platform::ui::Idiom::Tablet) {
        screen = std::make_unique<uitest::Screen>(idiom, idiom == platform::ui::Idiom::Phone);
        presenter = std::make_shared<platform::ui::ViewController>();
        screen->show(presenter);
        wizard = kivNewProjectController::initWithDelegate(rootScreen);
        presenter->presentViewController(wizard, false);
        driver::settle();
        form = wizard->form();
        ASSERT_TRUE(form);
    }
    // Finds the text field by its tag inside the row's cell. The result is null when the table
    // gives no cell for the row, or when the tagged view is missing or not a TextField.
    platform::ui::TextField* field(const IndexPath& p) {
        auto cell = form->tableView().cellForRow(p);
        return cell ? dynamic_cast<platform::ui::TextField*>(
                          cell->contentView().viewWithTag(kivNewProjectRootController::kFieldTag))
                    : nullptr;
    }
    void type(const IndexPath& p, const std::string& text) {
        auto* f = field(p);
        ASSERT_TRUE(f);
        ASSERT_TRUE(driver::typeInto(*f, text));
    }
    // A query without a value gives -1, which no real count can equal.
    int64_t objectRows() { return coretest::scalar(db(), "SELECT count(*) FROM kiv_object").value_or(-1); }
    // Lets go of the form, wizard, presenter and screen before the store's own teardown runs. Left
    // to the fixture's destructor, they would outlive that teardown.
    void TearDown() override {
        form.reset();
        wizard.reset();
        presenter.reset();
        screen.reset();
        LaunchedStore::TearDown();
    }
    std::shared_ptr<RecordingRootScreen> rootScreen = std::make_shared<RecordingRootScreen>();
    std::unique_ptr<uitest::Screen> screen;
    std::shared_ptr<platform::ui::ViewController> presenter;
    std::shared_ptr<kivNewProjectController> wizard;
    std::shared_ptr<kivNewProjectRootController> form;
};

TEST_F(NewProjectWizard, TheFormAndItsRows) {
    open();
    EXPECT_EQ(form->title(), "New project");
    EXPECT_EQ(wizard->preferredContentSize(), (platform::Size{550, 550}));
    auto model = driver::tableModel(form->tableView());
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(model[0].header, std::optional<std::string>("New project name"));
    EXPECT_EQ(model[1].header, std::optional<std::string>("Project targets"));
    EXPECT_EQ(model[2].header, std::optional<std::string>("Initial resources"));
    ASSERT_EQ(model[1].rows.size(), 1u);
    EXPECT_EQ(model[1].rows[0].text, "Add target");
    EXPECT_EQ(model[1].rows[0].editingStyle, platform::ui::CellEditingStyle::Insert);
    EXPECT_EQ(model[0].rows[0].editingStyle, platform::ui::CellEditingStyle::None);
    EXPECT_EQ(model[2].rows[0].text, "Add resource");
    EXPECT_EQ(model[2].rows[0].height, 45);
}

// A tap on the add row puts the new entry at that index and moves the add row down by one: the
// first target lands on {1, 0}, so the second tap goes to {1, 1}.
TEST_F(NewProjectWizard, TheFirstTargetTakesTheProjectName) {
    open();
    type({0, 0}, "Launch");
    ASSERT_TRUE(driver::tapRow(form->tableView(), {1, 0}));
    ASSERT_TRUE(driver::tapRow(form->tableView(), {1, 1}));
    // A reference, not a copy: the resource checks further down read changes made after this line.
    auto& data = form->projectData();
    EXPECT_EQ(data.projectName, std::optional<std::string>("Launch"));
    ASSERT_EQ(data.targets.size(), 2u);
    EXPECT_EQ(data.targets[0]->name, std::optional<std::string>("Launch"));
    EXPECT_FALSE(data.targets[1]->name);
    EXPECT_EQ(data.targets[1]->orderNo, 1);
    ASSERT_TRUE(field({1, 0}));
    EXPECT_EQ(field({1, 0})->text(), "Launch");
    EXPECT_EQ(field({1, 1})->placeholder(), "Enter target name");
    // A resource typed in, one deleted: the other keeps its text.
    ASSERT_TRUE(driver::tapRow(form->tableView(), {2, 0}));
    ASSERT_TRUE(driver::tapRow(form->tableView(), {2, 1}));
    type({2, 1}, "Crew");
    ASSERT_TRUE(driver::tapEditingControl(form->tableView(), {2, 0}));
    ASSERT_TRUE(driver::tapDeleteButton(form->tableView(), {2, 0}));
    ASSERT_EQ(data.resources.size(), 1u);
    EXPECT_EQ(data.resources[0]->name, std::optional<std::string>("Crew"));
    // Order numbers start at 0 and are not reassigned on deletion: Crew was added second, got 1
    // and keeps it as the only resource left.
    EXPECT_EQ(data.resources[0]->orderNo, 1);
    uitest::compareWithReference("new-project-tablet.png");
}

// An added row is in edit with its text selected: what is typed at once replaces the name
// the first target took from the project, or names an empty entry; Return stores it.
TEST_F(NewProjectWizard, AnAddedRowTakesWhatIsTypedAtOnce) {
    for (const auto idiom : {platform::ui::Idiom::Tablet, platform::ui::Idiom::Phone}) {
        SCOPED_TRACE(idiom == platform::ui::Idiom::Phone ? "phone" : "tablet");
        open(idiom);
        type({0, 0}, "Launch");
        struct Step {
            IndexPath add;
            const char* typed;
        };
        // Each step names the add row's place before the tap, which is also where the new entry's
        // field is found after it. Targets and resources count their rows separately, so the
        // second target is added at {1, 1} and the first resource at {2, 0}.
        for (const Step& step : {Step{{1, 0}, "Go live"}, Step{{1, 1}, "Review"}, Step{{2, 0}, "Crew"}}) {
            ASSERT_TRUE(driver::tapRow(form->tableView(), step.add));
            auto* f = field(step.add);
            ASSERT_TRUE(f);
            EXPECT_TRUE(f->isEditing());
            // The whole text is selected: {0, 6} for the first target, which starts as Launch, and
            // {0, 0} for an empty entry.
            EXPECT_EQ(f->selectedRange(), (platform::ui::TextRange{0, f->text().size()}));
            if (step.add == IndexPath{1, 0})
                uitest::compareWithReference(idiom == platform::ui::Idiom::Phone ? "new-project-added-target-phone.png"
                                                                                 : "new-project-added-target-tablet.png");
            // No field is named here, unlike in type(): the keys go to the field in edit, so this
            // depends on the tap having started editing.
            ASSERT_TRUE(driver::typeText(step.typed));
            ASSERT_TRUE(driver::pressKey(platform::ui::Key::Return));
        }
        const auto& data = form->projectData();
        ASSERT_EQ(data.targets.size(), 2u);
        EXPECT_EQ(data.targets[0]->name, std::optional<std::string>("Go live"));
        EXPECT_EQ(data.targets[1]->name, std::optional<std::string>("Review"));
        ASSERT_EQ(data.resources.size(), 1u);
        EXPECT_EQ(data.resources[0]->name, std::optional<std::string>("Crew"));
        // Closes this pass's wizard before open() replaces the screen, presenter and wizard for
        // the next idiom.
        presenter->dismissViewController(false);
        driver::settle();
    }
}

TEST_F(NewProjectWizard, CreateBuildsAndShowsTheNewDiagram) {
    open();
    type({0, 0}, "Harbour");
    ASSERT_TRUE(driver::tapRow(form->tableView(), {2, 0}));
    type({2, 0}, "Boats");
    ASSERT_TRUE(driver::tapBarItem("Create"));
    ASSERT_EQ(rootScreen->shown.size(), 1u);
    auto d = kivDiagramm::loadByID(rootScreen->shown[0]);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->parent()->name(), std::optional<std::string>("Harbour"));
    // No target was added, yet the diagram holds two objects; the typed resource comes first.
    ASSERT_EQ(d->kivObjects().size(), 2u);
    EXPECT_EQ(d->kivObjects()[0]->name(), std::optional<std::string>("Boats"));
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(NewProjectWizard, CancelLeavesTheStoreAsItWas) {
    open(platform::ui::Idiom::Phone);
    // Counted after open(), so rows written while launching or opening the wizard do not matter.
    const int64_t before = objectRows();
    type({0, 0}, "Draft");
    ASSERT_TRUE(driver::tapRow(form->tableView(), {1, 0}));
    uitest::compareWithReference("new-project-phone.png");
    ASSERT_TRUE(driver::tapBarItem("Cancel"));
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_TRUE(rootScreen->shown.empty());
    // Saves the whole tree before counting: an object the cancelled wizard had left attached to
    // the root diagram would be written now and raise the count.
    if (auto delegate = AppDelegate_Base::sharedDelegate()) delegate->rootDiagramm()->hierarchySave();
    EXPECT_EQ(objectRows(), before);
}

}  // namespace
