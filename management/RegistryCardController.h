#pragma once
// What the cards of the registry entries (work resources, materials, locations) share; each
// card derives from it and keeps its own sections, rows and name. `Derived` is the card's
// class, `IconView` the view of the entry's picture or sign.
//
// A card edits its entry in place: no copy, no cancel. Each committed field marks the entry for
// saving, and the entry is saved each time the card leaves the screen, also when a picker,
// editor or list covers it, so what they changed is kept. Emptied texts are stored as none.
// A read-only card changes nothing: no editing mode, no picture picker, nothing saved. An
// editable card of an entry without a name opens in editing mode.
//
// The name row: the entry's picture (60 points, a button in editing mode), name and short
// name; while editing, the card keeps one cell of text fields for it.
//
// Reuse: a row's cell outside editing (labels) and its kept cell while editing (text fields)
// never share a reuse identifier - a reload after editing hands the kept cell to the table's
// pool, from which the view row would take it back - and a view cell taken from the pool is
// taken only when it has the parts the row fills.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/text/TextField.h"

namespace platform::ui {
class Label;
class PopoverController;
}  // namespace platform::ui

namespace registry_card {

// An empty text is stored as nothing.
std::optional<std::string> nonEmpty(const std::string& text);

// The table's reusable cell for `identifier`, or a new one of `style`.
std::shared_ptr<platform::ui::TableViewCell> reuse(platform::ui::TableView& tableView, const char* identifier,
                                                   platform::ui::CellStyle style = platform::ui::CellStyle::Default);

// The picture a picker hands back (the edited one, else the original), or none.
std::shared_ptr<platform::Image> pickedImage(const platform::ui::ImagePickerInfo& info);

template <class V>
V* part(platform::ui::TableViewCell& cell, int tag) {
    return dynamic_cast<V*>(cell.contentView().viewWithTag(tag));
}

// A clear label in the cell's content, growing with the cell's width.
std::shared_ptr<platform::ui::Label> addLabel(platform::ui::TableViewCell& cell, const platform::Rect& frame,
                                              const platform::gfx::Font& font, int tag);
// A clear text field with a clear button, growing with the cell's width.
std::shared_ptr<platform::ui::TextField> addField(platform::ui::TableViewCell& cell, const platform::Rect& frame,
                                                  const platform::gfx::Font& font, const char* placeholder, int tag,
                                                  const std::shared_ptr<platform::ui::TextFieldDelegate>& delegate);

// A row of a right-aligned bold title in a column of `column` points and a text beside it
// (a label, or a text field while editing).
struct TextRow {
    std::string identifier;      // the row outside editing
    std::string editIdentifier;  // the kept row of the text field; never the same as `identifier`
    int titleTag, tag;
    const char* title;        // localisation key
    const char* placeholder;  // localisation key
    double column;
    double fieldInset;    // from the column to the text
    double rightMargin;   // from the text to the cell's end
    bool titleShrinks;    // the title scales down to half its size to fit
    bool capitals;        // the field capitalizes words
};

// The row outside editing, reused by its identifier, showing value.
std::shared_ptr<platform::ui::TableViewCell> textRowCell(platform::ui::TableView& tableView, const TextRow& row,
                                                         const std::optional<std::string>& value);
// The row while editing: `kept` is made once and kept by the card; its field tells `delegate`.
std::shared_ptr<platform::ui::TableViewCell> textRowEditCell(
    std::shared_ptr<platform::ui::TableViewCell>& kept, const TextRow& row, const std::optional<std::string>& value,
    const std::shared_ptr<platform::ui::TextFieldDelegate>& delegate);

}  // namespace registry_card

template <class Derived, class Entry, class IconView>
class RegistryCardController : public platform::ui::TableViewController,
                               public platform::ui::TextFieldDelegate,
                               public platform::ui::ImagePickerControllerDelegate {
public:
    bool isCanEdit() const { return isCanEdit_; }
    platform::ui::PopoverController* presentPopover() const { return presentPopover_.get(); }

    virtual void hideKeyboard();
    // The photo library: in a popover from the picture on a tablet, over the card on a phone.
    virtual void openImagePicker();

    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void setEditing(bool editing, bool animated) override;

protected:
    // The name row's reuse identifiers, tags and how its picture shows the entry.
    struct NameRow {
        const char* identifier;      // the row outside editing
        const char* editIdentifier;  // the kept row of text fields; never the same as `identifier`
        int iconTag, nameTag, shortNameTag;
        void (IconView::*showEntry)(std::shared_ptr<Entry>);
    };

    RegistryCardController(std::shared_ptr<Entry> entry, bool canEdit, const std::string& title,
                           const NameRow& nameRow);

    // The photo library picker that reports to this card, its edits allowed; none on a
    // read-only card or where the library is not available.
    std::shared_ptr<platform::ui::ImagePickerController> makeImagePicker();
    std::shared_ptr<platform::ui::TableViewCell> nameCell(platform::ui::TableView& tableView);
    void reloadNameRow();
    // Takes the picker away: the popover on a tablet, the presented picker on a phone.
    void closePicker();
    std::shared_ptr<Derived> self() { return std::static_pointer_cast<Derived>(shared_from_this()); }

    std::shared_ptr<Entry> entry_;
    bool isCanEdit_ = false;
    std::shared_ptr<platform::ui::PopoverController> presentPopover_;

private:
    NameRow nameRow_;
    std::shared_ptr<platform::ui::TableViewCell> nameEditCell_;
};
