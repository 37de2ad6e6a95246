// The text editor: the editing model as a table of cases, then the field and the text view
// driven with taps, keys, typed text and the pasteboard.
#include <gtest/gtest.h>

#include "platform/foundation/files/Pasteboard.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/text/TextBuffer.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;
using namespace platform::ui;

namespace {

// e + combining acute, a family (ZWJ sequence), a flag, a thumbs-up with a skin tone.
const std::string kAcute = "e\u0301";
// These emoji strings are several code points that must be edited as one unit. In UTF-8 the family
// takes 4+3+4+3+4 = 18 bytes, and the flag and the thumb take 8 each.
const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
const std::string kFlag = "\U0001F1E9\U0001F1EA";
const std::string kThumb = "\U0001F44D\U0001F3FD";

// A character of 0 stands for keys that type nothing, such as the arrows.
KeyEvent key(Key k, std::uint32_t mods = ModifierNone, char c = 0) {
    KeyEvent e;
    e.key = k;
    e.modifiers = mods;
    e.character = c;
    return e;
}

// One row: set the text and the selection, press the keys, then type. Offsets count UTF-8 bytes,
// not characters, so "caf" plus the 3-byte kAcute ends at 6. An anchor equal to the caret means
// nothing is selected. Since expectedSelection defaults to empty, a row that leaves it out asserts
// that no selection remains.
struct EditCase {
    const char* name;
    std::string text;
    std::size_t anchor, caret;
    std::vector<KeyEvent> keys;
    std::string typed;  // after the keys
    std::string expected;
    std::size_t expectedCaret;
    std::string expectedSelection = "";
};

}  // namespace

// Runs each row on a fresh buffer, so rows can be added or reordered freely. Text, caret and
// selection are all compared, because an edit can give the right text and still leave the caret
// inside a character.
TEST(TextBuffer, EditsByGraphemeAndWord) {
    // Ctrl+right stops at word ends, so two presses from 0 go to 4 and then 8, while ctrl+left
    // stops at word starts and goes from 16 to 9. In the damaged row the stray byte becomes the
    // 3-byte U+FFFD, which puts the caret at 1+3+1 = 5. Its literal is split before "b" because a
    // hex escape would otherwise take the b as another digit.
    const std::vector<EditCase> cases = {
        {"insert in the middle", "abd", 2, 2, {}, "c", "abcd", 3},
        {"typing replaces the selection", "hello world", 0, 5, {}, "bye", "bye world", 3},
        {"backspace removes a combined character whole", "caf" + kAcute, 6, 6, {key(Key::Backspace)}, "", "caf", 3},
        {"backspace removes a family emoji whole", "a" + kFamily, 1 + kFamily.size(), 1 + kFamily.size(),
         {key(Key::Backspace)}, "", "a", 1},
        {"delete removes a flag whole", kFlag + "x", 0, 0, {key(Key::Delete)}, "", "x", 0},
        {"left steps over a skin-toned emoji", "a" + kThumb, 1 + kThumb.size(), 1 + kThumb.size(),
         {key(Key::Left)}, "", "a" + kThumb, 1},
        {"right steps over a combined character", kAcute + "z", 0, 0, {key(Key::Right)}, "", kAcute + "z",
         kAcute.size()},
        {"ctrl+backspace removes the word before", "plan the project", 16, 16,
         {key(Key::Backspace, ModifierControl)}, "", "plan the ", 9},
        {"ctrl+right goes to the end of the next word", "plan the project", 0, 0,
         {key(Key::Right, ModifierControl), key(Key::Right, ModifierControl)}, "", "plan the project", 8},
        {"ctrl+left goes to the start of the word", "plan the project", 16, 16,
         {key(Key::Left, ModifierControl)}, "", "plan the project", 9},
        {"shift+left selects a character", "abc", 3, 3, {key(Key::Left, ModifierShift)}, "", "abc", 2, "c"},
        {"left collapses a selection to its start", "abc", 1, 3, {key(Key::Left)}, "", "abc", 1},
        {"home and shift+end select the line", "one line", 4, 4,
         {key(Key::Home), key(Key::End, ModifierShift)}, "", "one line", 8, "one line"},
        {"backspace at the start does nothing", "x", 0, 0, {key(Key::Backspace)}, "", "x", 0},
        {"damaged input is mended", "", 0, 0, {}, std::string("a\xff") + "b", "a\uFFFDb", 5},
    };
    for (const EditCase& c : cases) {
        TextBuffer b;
        b.setText(c.text);
        // Comes after setText, since the offsets refer to the new text. The anchor may lie before
        // the caret, as in the row with 1 and 3, where a plain left ends at 1.
        b.setSelection(c.anchor, c.caret);
        for (const KeyEvent& k : c.keys) b.handleKey(k);
        // Skipped for rows that only press keys, so the selection those keys made is still there
        // to be checked.
        if (!c.typed.empty()) b.replaceSelection(c.typed);
        EXPECT_EQ(b.text(), c.expected) << c.name;
        EXPECT_EQ(b.caret(), c.expectedCaret) << c.name;
        EXPECT_EQ(b.selectedText(), c.expectedSelection) << c.name;
    }
}

// Filtering works character by character: "12ab3" keeps "123" and is not refused as a whole. In
// the punctuation row the euro sign goes but the space before it stays, hence the trailing blank
// in the expected text.
TEST(TextBuffer, KeyboardTypesRefuseWhatTheirKeyboardCannotType) {
    struct Case {
        KeyboardType type;
        std::string input, kept;
    } cases[] = {
        {KeyboardType::NumberPad, "12ab3", "123"},
        {KeyboardType::DecimalPad, "1.5 kg", "1.5"},
        {KeyboardType::NumbersAndPunctuation, "-3,50 €", "-3,50 "},
        {KeyboardType::URL, "http://a b\tc", "http://abc"},
        {KeyboardType::Default, "any thing ✓", "any thing ✓"},
    };
    for (const auto& c : cases) {
        TextBuffer b;
        b.setKeyboardType(c.type);
        b.replaceSelection(c.input);
        EXPECT_EQ(b.text(), c.kept) << c.input;
    }
    TextBuffer numbers;
    numbers.setKeyboardType(KeyboardType::NumberPad);
    numbers.setText("42");
    // With everything selected, a replacement that wrongly went ahead with the filtered, empty
    // string would wipe out the "42".
    numbers.selectAll();
    EXPECT_FALSE(numbers.replaceSelection("abc"));  // all refused: the selection stays
    EXPECT_EQ(numbers.text(), "42");
    EXPECT_EQ(numbers.selectedText(), "42");
}

namespace {

// Records what the field tells its delegate, for the tests to compare afterwards. Several fields
// may share one instance, and their committed texts then land in the same list in the order
// editing ended.
class FieldDelegate : public TextFieldDelegate {
public:
    // The answer is false, yet the field still ends editing on Return, as the test of the Return
    // key checks.
    bool textFieldShouldReturn(TextField&) override {
        ++returns;
        return false;
    }
    void textFieldDidBeginEditing(TextField&) override { ++began; }
    void textFieldDidEndEditing(TextField& f) override { committed.push_back(f.text()); }
    // Compares the whole replacement string, so a lone "!" is refused but "a!" arriving as one
    // string would be let through.
    bool shouldChangeCharacters(TextField&, TextRange, const std::string& s) override { return s != "!"; }
    int returns = 0, began = 0;
    std::vector<std::string> committed;
};

// A window with one field in it, and a count of its change events. SetUp leaves the shared
// pasteboard as it was, so a test that reads it must first put something there. The field is 30
// points high, which makes y = 15 its middle line in the taps and drags below.
class Editing : public ::testing::Test {
protected:
    void SetUp() override {
        window = uitest::keyWindow(400, 300);
        field = std::make_shared<TextField>(Rect{20, 20, 300, 30});
        field->setBorderStyle(TextBorderStyle::RoundedRect);
        field->setDelegate(delegate);
        // Counts the control event, a separate route from the delegate, so the tests can tell a
        // reported change from a silent one.
        field->addTarget(this, [this](Control&) { ++changes; }, ControlEventEditingChanged);
        window->addSubview(field);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<TextField> field;
    std::shared_ptr<FieldDelegate> delegate = std::make_shared<FieldDelegate>();
    int changes = 0;
};

}  // namespace

// A typed string counts as one change however long it is: "Order", " process" and the backspace
// make 3.
TEST_F(Editing, TypingIntoAFieldBeginsEditingAndReportsEveryChange) {
    ASSERT_TRUE(driver::typeInto(*field, "Order"));
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(delegate->began, 1);
    driver::typeText(" process");
    driver::pressKey(Key::Backspace);
    EXPECT_EQ(field->text(), "Order proces");
    EXPECT_EQ(changes, 3);
    // Refused by the delegate: no change, no report.
    driver::typeText("!");
    EXPECT_EQ(field->text(), "Order proces");
    EXPECT_EQ(changes, 3);
    // From code: nothing reported.
    field->setText("Hiring");
    EXPECT_EQ(changes, 3);
}

// Follows one text out and back. The four changes at the end are the typing, the first paste, the
// cut and the second paste; selecting and copying report nothing.
TEST_F(Editing, CopyAndPasteMakeARoundTripThroughThePasteboard) {
    driver::typeInto(*field, "Plan ");
    driver::pressShortcut('a');
    // A TextRange is a location and a length, so this is all five bytes of "Plan ".
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 5}));
    driver::pressShortcut('c');
    EXPECT_EQ(Pasteboard::general().string(), "Plan ");
    // Drops the selection and puts the caret at the end. Without it the paste would replace the
    // selected text and leave a single "Plan ".
    driver::pressKey(Key::End);
    driver::pressShortcut('v');
    EXPECT_EQ(field->text(), "Plan Plan ");
    // Cut takes the selection out and onto the pasteboard.
    driver::pressKey(Key::Left, ModifierShift | ModifierControl);
    // The word selection before this ran from 10 back to 5, so the second "Plan " is what gets
    // cut.
    driver::pressShortcut('x');
    EXPECT_EQ(field->text(), "Plan ");
    EXPECT_EQ(Pasteboard::general().string(), "Plan ");
    // A paste of several lines into one line.
    Pasteboard::general().setString("a\nb");
    driver::pressShortcut('v');
    // The line break became a space, as the field holds a single line.
    EXPECT_EQ(field->text(), "Plan a b");
    EXPECT_EQ(changes, 4);
}

TEST_F(Editing, ANumberFieldRefusesLettersTypedOrPasted) {
    field->setKeyboardType(KeyboardType::NumberPad);
    driver::typeInto(*field, "1a2");
    EXPECT_EQ(field->text(), "12");
    Pasteboard::general().setString("x9y");
    driver::pressShortcut('v');
    // The paste goes through the same filter as typing: "x9y" shrinks to "9", which lands at the
    // caret after "12".
    EXPECT_EQ(field->text(), "129");
}

TEST_F(Editing, ReturnAsksTheDelegateAndCommitsBySigningOff) {
    driver::typeInto(*field, "Budget");
    driver::pressKey(Key::Return);
    EXPECT_EQ(delegate->returns, 1);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate->committed, (std::vector<std::string>{"Budget"}));
    // Keys no longer edit it.
    driver::typeText("x");
    EXPECT_EQ(field->text(), "Budget");
}

// endEditing works on whatever is being edited inside the view it is called on, here a field
// nested in a box.
TEST_F(Editing, EndEditingInAContainerCommitsTheActiveField) {
    auto box = std::make_shared<View>(Rect{0, 100, 400, 100});
    window->addSubview(box);
    auto inner = std::make_shared<TextField>(Rect{10, 10, 200, 30});
    inner->setDelegate(delegate);
    box->addSubview(inner);
    driver::typeInto(*inner, "42");
    EXPECT_TRUE(box->endEditing(false));
    EXPECT_FALSE(inner->isEditing());
    EXPECT_EQ(delegate->committed, (std::vector<std::string>{"42"}));
    // The field outside the container is not touched by it.
    driver::typeInto(*field, "x");
    // Still true although nothing in the box is being edited, so the result does not tell whether
    // a field was closed.
    EXPECT_TRUE(box->endEditing(false));
    EXPECT_TRUE(field->isEditing());
}

// Moving on with Tab ends editing in the first field, and so commits it, before the second takes
// the typing. The second field has no delegate, which is why "a" is the only commit recorded.
TEST_F(Editing, TabMovesToTheNextTextInput) {
    auto second = std::make_shared<TextField>(Rect{20, 70, 300, 30});
    window->addSubview(second);
    driver::typeInto(*field, "a");
    driver::pressKey(Key::Tab);
    EXPECT_TRUE(second->isEditing());
    EXPECT_EQ(delegate->committed, (std::vector<std::string>{"a"}));
    driver::typeText("b");
    EXPECT_EQ(second->text(), "b");
    driver::pressKey(Key::Tab, ModifierShift);
    EXPECT_TRUE(field->isEditing());
}

// Positions are measured from the caret instead of written as numbers, so the test does not depend
// on the widths of the font. The clock moves a second between gestures to keep one tap from being
// counted together with the one before.
TEST_F(Editing, TapsPlaceTheCaretDoubleTapsSelectAWordAndDragsSelect) {
    field->setText("plan the project");
    driver::tapView(*field);
    ASSERT_TRUE(field->isEditing());
    // The tap in the middle of the field falls beyond this short text, so the caret is at its end.
    // The drag further down uses this position.
    Rect caretAtEnd = field->caretRect();
    Clock::advance(1);
    // At the start of "the".
    field->setSelectedRange({5, 0});
    double xThe = field->caretRect().midX();
    // Moves the caret away again, so that finding it at 5 afterwards proves the tap put it there.
    field->setSelectedRange({16, 0});
    driver::tapIn(*field, {xThe + 1, 15});
    EXPECT_EQ(field->caretPosition(), 5u);
    Clock::advance(1);
    // Eight points on is still inside "the", and the double tap takes the whole word: 3 bytes from
    // 5.
    driver::tapIn(*field, {xThe + 8, 15}, 2);
    EXPECT_EQ(field->selectedRange(), (TextRange{5, 3}));
    Clock::advance(1);
    // Ends 20 points past the text; the selection stops at the last character, 5 + 11 = 16.
    driver::dragIn(*field, {xThe + 1, 15}, {caretAtEnd.midX() + 20, 15});
    EXPECT_EQ(field->selectedRange(), (TextRange{5, 11}));
}

TEST_F(Editing, TheClearButtonEmptiesAndSecureFieldsCopyNothing) {
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    driver::typeInto(*field, "secret");
    ASSERT_TRUE(field->isClearButtonShown());
    driver::tapIn(*field, field->clearButtonRect().center());
    EXPECT_EQ(field->text(), "");
    // The typing and the clearing count as one change each, so the button reports like an edit by
    // the user.
    EXPECT_EQ(changes, 2);

    field->setSecureTextEntry(true);
    driver::typeText("pa" + kAcute);
    // One bullet for each visible character: the string has 5 bytes, but the accented letter
    // counts once.
    EXPECT_EQ(field->displayedText(), "\u2022\u2022\u2022");
    // A known value, so a copy that wrongly went through would show as a change.
    Pasteboard::general().setString("before");
    driver::pressShortcut('a');
    driver::pressShortcut('c');
    EXPECT_EQ(Pasteboard::general().string(), "before");
    EXPECT_FALSE(field->canPerformAction(kCopyAction));
}

// Eighty wide letters cannot fit in 300 points, so the text has to slide under the field's edge.
// Home must then slide it back to the left; the small tolerances allow for the width of the caret.
TEST_F(Editing, ALongTextScrollsToKeepTheCaretInside) {
    driver::typeInto(*field, std::string(80, 'w'));
    Rect inside = field->textRect();
    Rect caret = field->caretRect();
    EXPECT_LE(caret.maxX(), inside.maxX() + 1);
    driver::pressKey(Key::Home);
    EXPECT_NEAR(field->caretRect().midX(), inside.x, 2);
}

namespace {

// Keeps the full text after each reported change, so the length of the list is the number of
// reports.
class ViewDelegate : public TextViewDelegate {
public:
    void textViewDidChange(TextView& v) override { texts.push_back(v.text()); }
    std::vector<std::string> texts;
};

}  // namespace

TEST(TextViewEditing, ReturnBreaksLinesArrowsMoveByLineAndTheViewScrolls) {
    auto window = uitest::keyWindow(400, 300);
    auto view = std::make_shared<TextView>(Rect{10, 10, 200, 80});
    auto d = std::make_shared<ViewDelegate>();
    view->setTextDelegate(d);
    window->addSubview(view);
    ASSERT_TRUE(driver::typeInto(*view, "first"));
    driver::pressKey(Key::Return);
    driver::typeText("second");
    EXPECT_EQ(view->text(), "first\nsecond");
    // Typing "first", Return and typing "second" report once each.
    EXPECT_EQ(d->texts.size(), 3u);
    driver::pressKey(Key::Up);
    EXPECT_EQ(view->selectedRange().location, 5u);  // end of "first": the x is kept, clamped
    driver::pressKey(Key::Home);
    EXPECT_EQ(view->selectedRange().location, 0u);
    driver::pressKey(Key::Down);
    // Down from column 0 lands behind "first" and its line break, 5 + 1 = 6.
    EXPECT_EQ(view->selectedRange().location, 6u);
    driver::pressKey(Key::End);
    EXPECT_EQ(view->selectedRange().location, view->text().size());

    // Many lines: the content grows past the view and the caret stays in sight.
    for (int i = 0; i < 10; ++i) {
        driver::pressKey(Key::Return);
        driver::typeText("line");
    }
    EXPECT_GT(view->contentSize().height, view->bounds().height);
    Rect caret = view->caretRect();
    // The caret is in content coordinates, so it is visible when it lies between the scroll offset
    // and the offset plus the view's height.
    EXPECT_GE(caret.minY(), view->contentOffset().y);
    EXPECT_LE(caret.maxY(), view->contentOffset().y + view->bounds().height);

    // Long words wrap at the width.
    view->setText(std::string(60, 'x'));
    // The text has no line break, so a height above two lines can only come from wrapping inside
    // the word.
    EXPECT_GT(view->contentSize().height, 2 * gfx::measureText("x", view->font()).height);
    // 3 reports from before the loop plus 10 rounds of Return and "line" make 23; arrow keys, Home
    // and End added none.
    EXPECT_EQ(d->texts.size(), 23u);  // setText told nothing
}

namespace {

// Collects the reported texts and counts the searches, so the test can see both what was reported
// and what was not.
class SearchLog : public SearchBarDelegate {
public:
    void textDidChange(SearchBar&, const std::string& t) override { changes.push_back(t); }
    void searchButtonClicked(SearchBar&) override { ++searches; }
    std::vector<std::string> changes;
    int searches = 0;
};

}  // namespace

TEST(SearchBarInput, TypingReportsEachChangeAndReturnSearches) {
    auto window = uitest::keyWindow(400, 300);
    // The height is passed as 0 and the bar sets its own, checked below as 44.
    auto bar = std::make_shared<SearchBar>(Rect{0, 20, 400, 0});
    auto log = std::make_shared<SearchLog>();
    bar->setDelegate(log);
    bar->setShowsCancelButton(true);
    window->addSubview(bar);
    EXPECT_EQ(bar->bounds().height, 44);
    driver::typeInto(bar->searchField(), "ab");
    bar->setText("abc");  // from code: not reported
    driver::pressKey(Key::Return);
    EXPECT_EQ(log->changes, (std::vector<std::string>{"ab"}));
    EXPECT_EQ(log->searches, 1);
    // Return both runs the search and ends editing.
    EXPECT_FALSE(bar->searchField().isEditing());
}

// Drives the menu from opening to command. The typing leaves the caret at the end with nothing
// selected, which decides both the items shown and the place where the paste goes in.
TEST_F(Editing, ALongPressOpensTheEditMenuWhoseCommandsActOnTheField) {
    driver::typeInto(*field, "copy me");
    Pasteboard::general().setString(" pasted");
    // Separates the press from the tap that began editing.
    Clock::advance(1);
    ASSERT_TRUE(driver::longPress(*field));
    MenuController& menu = MenuController::shared();
    ASSERT_TRUE(menu.isMenuVisible());
    std::vector<std::string> titles;
    for (const auto& item : menu.shownItems()) titles.push_back(item.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Paste"}));  // nothing selected: nothing to cut or copy
    ASSERT_TRUE(menu.choose("Paste"));
    EXPECT_EQ(field->text(), "copy me pasted");
    EXPECT_FALSE(menu.isMenuVisible());
}
