// The location editor: its sections by type, committing text (never an empty string), the
// "Open URL" normalisation with the schemes the opener refuses, and the read-only editor
// that changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "management/kivLocationController.h"
#include "management/kivLocationRolesCell.h"
#include "management/kivLocationRolesController.h"
#include "management/kivMapViewController.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/files/Opener.h"
#include "platform/graphics/ImageContext.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/views/Label.h"
#include "tests/management/LocationTestSupport.h"

using platform::ui::IndexPath;

namespace {

// Holds the navigation controller as a member because the editor pushes its pickers there, and
// tests read them back through topViewController(). Each call of open() replaces it.
class LocationEditor : public loctest::LocationFixture {
protected:
    std::shared_ptr<kivLocationController> open(const std::shared_ptr<kivLocation>& l, bool canEdit) {
        auto editor = std::make_shared<kivLocationController>(l, canEdit);
        nav = std::make_shared<platform::ui::NavigationController>(editor);
        // Called only for its effect, so that the editor's view exists before a test asks for the
        // table or its cells.
        editor->view();
        return editor;
    }
    // Asks the editor for the first row of a section and searches its content by tag. The result
    // is null when no view has the tag or the view is not a text field, so callers check it first.
    // It owns nothing and is valid only while the cell lives.
    platform::ui::TextField* field(kivLocationController& editor, long section, int tag) {
        auto cell = editor.cellForRow(editor.tableView(), {section, 0});
        return dynamic_cast<platform::ui::TextField*>(cell->contentView().viewWithTag(tag));
    }
    std::shared_ptr<platform::ui::NavigationController> nav;
};

}  // namespace

TEST(LocationEditorURL, NormalisationTable) {
    struct Case {
        std::optional<std::string> address;
        std::optional<std::string> url;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {std::string(" \n\t "), std::nullopt},
        {std::string("example.com/docs"), std::string("http://example.com/docs")},
        {std::string("  example.com \n"), std::string("http://example.com")},
        {std::string("/srv/plans/site.pdf"), std::string("file:///srv/plans/site.pdf")},
        {std::string("https://example.com/a?b=c"), std::string("https://example.com/a?b=c")},
        {std::string("mailto:desk@example.com"), std::string("mailto:desk@example.com")},
        {std::string("javascript:alert(1)"), std::string("javascript:alert(1)")},  // refused when opened
        {std::string("exa mple.com"), std::nullopt},                                // not a URL
    };
    for (const auto& c : cases)
        EXPECT_EQ(kivLocationController::urlForAddress(c.address), c.url) << c.address.value_or("(none)");
}

TEST_F(LocationEditor, OpenURLOnlyForServedSchemes) {
    // With recording on, the test can read from recorded() what the opener accepted. The list
    // belongs to the class, not to this test, so the cases below compare its size before and after
    // instead of expecting fixed counts.
    platform::Opener::setRecording(true);
    auto site = add(1, std::string("Wiki"), std::string("W"));
    auto editor = open(site, true);
    // The opener hands over only files that exist.
    const std::string page = std::string(std::getenv("PLENVIO_HOME")) + "/site.html";
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before the loop opens it. PLENVIO_HOME must be set to a writable directory for this to work.
    std::ofstream(page) << "<p>site</p>";
    struct Case {
        std::string address;
        std::optional<std::string> opened;
    };
    const Case cases[] = {
        {"example.com/site", "http://example.com/site"},
        {page, page},  // handed over as the file it names
        {"javascript:alert(1)", std::nullopt},
        {"ssh://host/x", std::nullopt},
        {"x-unknown:thing", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto before = platform::Opener::recorded().size();
        // The address is changed on the location itself while the editor stays open, so openURL()
        // has to read the current value on each call.
        site->setAddress(c.address);
        editor->openURL();
        const auto recorded = platform::Opener::recorded();
        if (c.opened) {
            // This must stop the test on failure, because back() on an empty list is undefined.
            // The text is then searched for, not compared whole, so a file may be recorded with
            // something in front of its path.
            ASSERT_EQ(recorded.size(), before + 1) << c.address;
            EXPECT_NE(recorded.back().find(*c.opened), std::string::npos) << recorded.back();
        } else {
            EXPECT_EQ(recorded.size(), before) << c.address;
        }
    }
}

TEST_F(LocationEditor, SectionsByType) {
    struct Case {
        int32_t type;
        std::string title, header;
        long textRows;
    };
    // Type 9 stands for any value outside the known ones: it gets its own title but the header and
    // row count of type 0. The count covers the text row and "Show map"; only type 1 adds a third
    // row, "Open URL".
    const Case cases[] = {{0, "Geographical place", "Address", 2},
                          {1, "Information location", "URL", 3},
                          {2, "Logical position", "Description", 2},
                          {9, "Unknown type", "Address", 2}};
    for (const auto& c : cases) {
        auto editor = open(add(c.type, std::string("X")), true);
        auto& table = editor->tableView();
        EXPECT_EQ(editor->title(), c.title);
        EXPECT_EQ(editor->numberOfSections(table), 4);
        EXPECT_EQ(editor->titleForHeader(table, 3), c.header);
        EXPECT_EQ(editor->titleForHeader(table, 2), "Roles");
        EXPECT_EQ(editor->titleForFooter(table, 1), platform::localized("Location key footer"));
        EXPECT_EQ(editor->numberOfRows(table, 3), c.textRows);
        EXPECT_EQ(editor->cellForRow(table, {3, 1})->textLabel().text(), "Show map");
        if (c.textRows == 3) {
            EXPECT_EQ(editor->cellForRow(table, {3, 2})->textLabel().text(), "Open URL");
        }
    }
}

TEST_F(LocationEditor, UnnamedStartsEditingAndEmptyFieldsStoreNothing) {
    // The missing name is what makes the editor start in edit state once it has appeared; the key
    // is present so that clearing it later can be seen.
    auto place = add(0, std::nullopt, std::string("K"));
    auto editor = open(place, true);
    // No screen is shown in this test, so the appearance callback is called by hand.
    editor->viewDidAppear(false);
    ASSERT_TRUE(editor->isEditing());
    // Name and short name sit in the same row of section 0, so only their tags tell them apart;
    // the key has section 1 to itself.
    auto* name = field(*editor, 0, kivLocationController::kNameTag);
    auto* shortName = field(*editor, 0, kivLocationController::kShortNameTag);
    auto* key = field(*editor, 1, kivLocationController::kKeyTag);
    ASSERT_TRUE(name && shortName && key);
    EXPECT_EQ(key->text(), "K");
    name->setText("Depot");
    // Setting the text is not the commit. The end of editing is, and the editor picks the property
    // to write from the tag of the field.
    editor->textFieldDidEndEditing(*name);
    shortName->setText("");
    editor->textFieldDidEndEditing(*shortName);
    // The short name had no value before, so it only has to stay unset, while the key goes from
    // "K" to nothing. An empty string must never reach the record in either case.
    key->setText("");
    editor->textFieldDidEndEditing(*key);
    EXPECT_EQ(place->name(), "Depot");
    EXPECT_FALSE(place->shortName());
    EXPECT_FALSE(place->key());
    EXPECT_TRUE(place->isNeedSave());
    // The free text too: an empty text is stored as nothing.
    editor->cellForRow(editor->tableView(), {3, 0});
    // The text view is available after its row, section 3 row 0, has been built, which is why that
    // cell is requested first.
    ASSERT_TRUE(editor->addressEdit());
    editor->addressEdit()->setText("");
    editor->textViewDidEndEditing(*editor->addressEdit());
    EXPECT_FALSE(place->address());
    // Two locations may share a key.
    auto twin = add(0, std::string("Twin"), std::string("Depot-1"));
    place->setKey(std::string("Depot-1"));
    EXPECT_EQ(place->key(), twin->key());
    // Leaving the editor writes the record.
    editor->viewWillDisappear(false);
    // Both edits and the new key were still pending up to here; the flag drops because closing the
    // editor saves them.
    EXPECT_FALSE(place->isNeedSave());
}

TEST_F(LocationEditor, RolesChangeTheRowInPlace) {
    auto place = add(0, std::string("Depot"), std::string("D"), 1);
    auto editor = open(place, true);
    // The roles row can be selected only in edit state, even when the editor was opened with the
    // right to edit.
    EXPECT_FALSE(editor->willSelectRow(editor->tableView(), {2, 0}));
    editor->setEditing(true, false);
    ASSERT_TRUE(editor->willSelectRow(editor->tableView(), {2, 0}));
    editor->didSelectRow(editor->tableView(), {2, 0});
    auto picker = std::dynamic_pointer_cast<kivLocationRolesController>(nav->topViewController());
    ASSERT_TRUE(picker);
    // The editor is the owner the picker talks to, and it offers every role: 1 + 2 + 4 + 8 + 16 +
    // 32 = 63.
    EXPECT_EQ(editor->locationRolesMask(), 63u);
    picker->view();
    // Row 3 of the role section is bit 32, not bit 8. Added to the starting role 1 it gives 33,
    // which the picker passes to the editor and the editor writes to the location.
    picker->didSelectRow(picker->tableView(), {1, 3});
    EXPECT_EQ(place->locationRoles(), 1u | 32u);
    EXPECT_TRUE(place->isNeedSave());
}

TEST_F(LocationEditor, ReadOnlyChangesNothing) {
    // A location without a name would open in edit state if editing were allowed, so this one
    // shows that the read-only flag wins.
    auto place = add(1, std::nullopt, std::string("K"), 4);
    place->setAddress(std::string("example.com"));
    // Saved up front so the record starts with nothing pending; any write by the calls below would
    // then be seen in isNeedSave().
    place->save();
    auto editor = open(place, false);
    editor->viewDidAppear(false);
    EXPECT_FALSE(editor->isEditing());
    EXPECT_FALSE(editor->navigationItem().rightBarButtonItem());
    editor->setEditing(true, false);
    EXPECT_FALSE(editor->isEditing());
    EXPECT_FALSE(editor->willSelectRow(editor->tableView(), {2, 0}));
    // The callbacks are called directly, past the disabled rows, because each must refuse on its
    // own. If this one did not, the roles would go from 4 to 63.
    editor->locationRolesChanged(63);
    platform::ui::TextField stray;
    // The key tag sends this field down the commit path of the key, so "K" would be replaced if
    // the editor did not check its state first.
    stray.setTag(kivLocationController::kKeyTag);
    editor->textFieldDidEndEditing(stray);
    editor->openImagePicker();
    EXPECT_EQ(place->locationRoles(), 4u);
    EXPECT_EQ(place->key(), "K");
    EXPECT_FALSE(place->isNeedSave());
    // "Show map" still opens, as a picker that only shows.
    ASSERT_TRUE(editor->willSelectRow(editor->tableView(), {3, 1}));
    editor->didSelectRow(editor->tableView(), {3, 1});
    auto map = std::dynamic_pointer_cast<kivMapViewController>(nav->topViewController());
    ASSERT_TRUE(map);
    EXPECT_FALSE(map->canEdit());
}

TEST_F(LocationEditor, PickedIconAndCancelClearsIt) {
    auto place = add(0, std::string("Depot"), std::string("D"));
    // Clears the pending state left by creating the location, so the flag checked after picking
    // comes from the icon.
    place->save();
    auto editor = open(place, true);
    auto picker = platform::ui::ImagePickerController::create();
    platform::ui::ImagePickerInfo info;
    platform::gfx::ImageContext drawing({40, 20}, 1, true);
    info.originalImage = drawing.image();
    editor->didFinishPickingMedia(*picker, info);
    ASSERT_TRUE(place->icon());
    EXPECT_DOUBLE_EQ(place->icon()->size().width, 40);
    EXPECT_TRUE(place->isNeedSave());
    // Saved again between the two steps; otherwise the flag set by picking would still be up and
    // the last check would prove nothing about cancelling.
    place->save();
    // Cancelling is how the icon is cleared.
    editor->didCancel(*picker);
    EXPECT_FALSE(place->icon());
    EXPECT_TRUE(place->isNeedSave());
}
