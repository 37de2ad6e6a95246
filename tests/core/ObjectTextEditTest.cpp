// The one way to edit an object's name or description (kivObject::editText): typing writes and
// marks without an undo step; the end of an edit registers one step, named for the text, that
// puts back where the edit began, in the object and in the store, and whose redo puts the edit
// back; an edit that ends where it began registers nothing; the screen's hooks run around each
// step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "tests/core/CoreTestSupport.h"

namespace {

using Text = kivObject::EditedText;

class ObjectTextEdit : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        d = kivDiagramm::diagrammWithName("Plan", platform::Rect{0, 0, 2000, 2000});
        obj = kivObject::kivObjectByType(ObjectTypeCommonProcess);
        obj->initWithName("Order", platform::Rect{400, 300, 150, 100});
        obj->setKivType(ObjectTypeCommonProcess);
        obj->setDescription(std::string("Boxes"));
        d->addObject(obj);
        d->save();
        undo.setGroupsByEvent(false);
    }
    std::optional<std::string> stored(const char* column) {
        d->save();
        return coretest::text(db(), std::string("SELECT ") + column +
                                        " FROM kiv_object WHERE object_id=" + std::to_string(obj->kivID()));
    }
    kivObject::TextUndo undoInto() {
        kivObject::TextUndo u;
        u.manager = &undo;
        u.target = this;
        return u;
    }

    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> obj;
    platform::UndoManager undo;
};

TEST_F(ObjectTextEdit, TheEndOfAnEditIsOneStepBackToWhereItBeganInTheStore) {
    struct Case {
        Text which;
        const char* column;
        std::string before, after, action;
    };
    for (const Case& c : {Case{Text::Name, "name", "Order", "Ship", "Name"},
                          Case{Text::Description, "description", "Boxes", "Crates", "Description"}}) {
        SCOPED_TRACE(c.column);
        undo.removeAllActions();
        ASSERT_FALSE(obj->isNeedSave());
        // Typing, a letter at a time: written and marked, no step.
        for (std::size_t n = 1; n <= c.after.size(); ++n) obj->editText(c.which, c.after.substr(0, n));
        EXPECT_EQ(obj->editedText(c.which), c.after);
        EXPECT_TRUE(obj->isNeedSave());
        EXPECT_EQ(undo.undoCount(), 0u);

        auto u = undoInto();
        u.before = c.before;
        obj->editText(c.which, c.after, u);
        ASSERT_EQ(undo.undoCount(), 1u);
        EXPECT_EQ(undo.undoActionName(), c.action);
        EXPECT_EQ(stored(c.column), c.after);
        EXPECT_FALSE(obj->isNeedSave());

        undo.undo();
        EXPECT_EQ(obj->editedText(c.which), c.before);
        EXPECT_TRUE(obj->isNeedSave());
        EXPECT_EQ(stored(c.column), c.before);
        EXPECT_EQ(undo.redoActionName(), c.action);

        undo.redo();
        EXPECT_EQ(obj->editedText(c.which), c.after);
        EXPECT_EQ(stored(c.column), c.after);
        EXPECT_EQ(undo.undoCount(), 1u);
        undo.undo();  // back to where the case began
        d->save();
    }
    EXPECT_EQ(stored("name"), "Order");
    EXPECT_EQ(stored("description"), "Boxes");
}

TEST_F(ObjectTextEdit, AnEditThatEndsWhereItBeganRegistersNothing) {
    auto u = undoInto();
    u.before = obj->name();
    obj->editText(Text::Name, "Ship");
    obj->editText(Text::Name, "Order", u);
    EXPECT_EQ(undo.undoCount(), 0u);
    EXPECT_EQ(obj->name(), "Order");
    EXPECT_TRUE(obj->isNeedSave());  // the keystrokes changed it meanwhile

    // An absent name and an empty one are different texts.
    obj->setName(std::nullopt);
    u.before = std::nullopt;
    obj->editText(Text::Name, std::nullopt, u);
    EXPECT_EQ(undo.undoCount(), 0u);
    obj->editText(Text::Name, std::string(), u);
    EXPECT_EQ(undo.undoCount(), 1u);
    undo.undo();
    EXPECT_FALSE(obj->name().has_value());
}

// The screen closes its editor before the step writes and redraws after, on undo and on redo.
TEST_F(ObjectTextEdit, TheScreensHooksRunAroundEachStep) {
    std::vector<std::string> calls;
    auto u = undoInto();
    u.before = obj->description();
    u.prepare = [&] { calls.push_back("prepare " + obj->description().value_or("-")); };
    u.refresh = [&] { calls.push_back("refresh " + obj->description().value_or("-")); };
    obj->editText(Text::Description, std::string("Crates"), u);
    EXPECT_TRUE(calls.empty());
    undo.undo();
    undo.redo();
    EXPECT_EQ(calls, (std::vector<std::string>{"prepare Crates", "refresh Boxes", "prepare Boxes", "refresh Crates"}));
}

}  // namespace
