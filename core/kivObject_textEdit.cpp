// The user's edits of an object's name and description: the one operation every screen calls
// (the canvas's text editor, the inspector's General page, the legacy card), so an edit is
// written and marked alike and its undo step has one name wherever it was made.
//
// Rules that hold:
// - Every edit, typing included, writes the text and marks the record for saving.
// - An edit registers an undo step only when given a manager and when it ends at a text other
//   than the one it began from; typing passes no manager, the end of the edit does.
// - A step, when it runs, lets the screen close its editor, registers its own inverse with the
//   text as it then stands, writes, marks and records the change, then lets the screen redraw:
//   the same step serves undo and redo, under the same name.
#include "core/kivObject.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/foundation/text/Localization.h"

namespace {

// The undo names, keys of the localisation table (what the diagram screen's undo menu shows).
constexpr const char* kNameAction = "name";
constexpr const char* kDescriptionAction = "description";

// A text the record holds already is not written again (an absent name written again would
// record a change); the mark is made either way.
void write(kivObject& obj, kivObject::EditedText which, const OptString& text) {
    if (obj.editedText(which) != text) {
        if (which == kivObject::EditedText::Name) obj.setName(text);
        else obj.setDescription(text);
    }
    obj.setIsNeedSave(true);
}

// Registers the step that puts `text` back.
void registerRestore(const std::shared_ptr<kivObject>& obj, kivObject::EditedText which, const OptString& text,
                     const kivObject::TextUndo& undo) {
    undo.manager->registerUndo(undo.target, [obj, which, text, undo] {
        if (undo.prepare) undo.prepare();
        registerRestore(obj, which, obj->editedText(which), undo);
        write(*obj, which, text);
        obj->objectChanged();
        if (undo.refresh) undo.refresh();
    });
    undo.manager->setActionName(
        platform::localized(which == kivObject::EditedText::Name ? kNameAction : kDescriptionAction));
}

}  // namespace

OptString kivObject::editedText(EditedText which) const {
    return which == EditedText::Name ? name_ : description();
}

void kivObject::editText(EditedText which, const OptString& text, const TextUndo& undo) {
    write(*this, which, text);
    if (undo.manager == nullptr || text == undo.before) return;
    registerRestore(shared_from_this(), which, undo.before, undo);
}
