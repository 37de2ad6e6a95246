// The single-table card's layout: which sections and rows it has, their headers, heights and
// cells. Every answer is built from the object at the moment the table asks (see the header).
#include "inspector/legacy/kivCardRootController.h"

#include <algorithm>
#include <array>

#include "core/ShownName.h"
#include "core/Vocabulary.h"
#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivFolderVersion.h"
#include "core/kivLink.h"
#include "core/kivMaterialUsage.h"
#include "core/kivObject.h"
#include "exchange/kivCloudCoordinator.h"
#include "execution/kivCalendarWatch.h"
#include "execution/kivProxy.h"
#include "execution/kivTiming.h"
#include "execution/kivTrigger.h"
#include "inspector/DiagramChecklist.h"
#include "inspector/InspectorArtwork.h"
#include "inspector/kivAuxPageDelegate.h"
#include "inspector/kivCardAppearanceController.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivCardFixBonusController.h"
#include "inspector/kivCardPortController.h"
#include "inspector/kivCardkivURLLinkController.h"
#include "inspector/kivGeneralPageDelegate.h"
#include "inspector/kivInspectorPageDelegate.h"
#include "inspector/kivLinksPageDelegate.h"
#include "inspector/kivProjectPageDelegate.h"
#include "inspector/legacy/kivCardTiming6Controller.h"
#include "objects/kivComment.h"
#include "objects/kivFolder.h"
#include "objects/kivGroup.h"
#include "objects/screens/kivColorSampleLayer.h"
#include "objects/screens/kivColorSelectionController.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/views/Label.h"
#include "scheduling/analysis/kivFeverChart.h"
#include "scheduling/calendars/kivCalendar.h"
#include "scheduling/kivTimeBuffer.h"
#include "scheduling/screens/kivFeverChartView.h"

using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::CellSelectionStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace card_root {

// Heights in points. Rows carry them in row.height, and heightForRow hands that value to the
// table, so a height is decided where the row is built.
constexpr double kRowHeight = 44;
constexpr double kTypeRowHeight = 70;
constexpr double kSpacerHeight = 7;
constexpr double kGroupLayoutHeight = 73;
constexpr double kFeverChartHeight = 250;
constexpr double kVersionsTitleHeight = 28;
constexpr double kPostingHeight = 73;
constexpr double kEditingMaxHeight = 300;
constexpr double kIllustrationMin = 44, kIllustrationMax = 150;
constexpr int32_t kTransformProbe = 200;  // a type the object may become, for the type row
constexpr std::size_t kLongLabel = 33;     // a diagram switch label this long wraps smaller
// A decision lists at most this many option rows. The label array in decisionOptionRows is sized
// by it, so raising it needs a label for each new slot; a slot without one would hold a null
// pointer that is then assigned to a string.
constexpr long kSlots = 4;                 // the option slots A to D of a decision
// Tags by which colorRow finds its swatch and label again in a reused cell. They must differ from
// each other and from other tags in the same content view.
constexpr int kSwatchTag = 34, kColorNameTag = 35;
constexpr const char* kPortCell = "KivCardPortCell";
constexpr const char* kOptionCell = "KivCardDecisionOptionCell";
constexpr const char* kDrillDownImage = "dveDrillDown.png";
constexpr const char* kFixedStartImage = "cardFixedStart.png";

platform::gfx::Color lightGray() { return platform::gfx::Color::white(2.0 / 3.0); }
platform::gfx::Color darkText() { return platform::gfx::Color::white(0.2); }
platform::gfx::Color gray() { return platform::gfx::Color::white(0.5); }

bool hasText(const OptString& s) { return s.has_value() && !s->empty(); }

// The table's answers come from the card's model, drawn by the inspector pages' renderer.
class ModelRenderer : public kivInspectorPageDelegate {
public:
    // The base class takes an inspector, but the rows come from the source function here, so it
    // gets an empty weak pointer. An empty source gives a model without sections.
    explicit ModelRenderer(std::function<InspectorPageModel()> source)
        : kivInspectorPageDelegate(std::weak_ptr<PageInspector>()), source_(std::move(source)) {}
    InspectorPageModel model() override { return source_ ? source_() : InspectorPageModel{}; }

private:
    std::function<InspectorPageModel()> source_;
};

// Finds a row by position and gives null for a section or row outside the model, negative numbers
// included. The pointer leads into m, so callers keep their model in a local variable for as long
// as they use the row.
const InspectorRow* rowIn(const InspectorPageModel& m, const IndexPath& p) {
    if (p.section < 0 || p.section >= static_cast<long>(m.size())) return nullptr;
    const auto& rows = m[static_cast<std::size_t>(p.section)].rows;
    if (p.row < 0 || p.row >= static_cast<long>(rows.size())) return nullptr;
    return &rows[static_cast<std::size_t>(p.row)];
}

// A row of the options section without a tap of its own.
InspectorRow plainRow(const char* identifier, CellStyle style) {
    // Having no highlight does not make the row inert: addOptionRow later attaches a tap and a
    // commit to it.
    InspectorRow row;
    row.reuseIdentifier = identifier;
    row.style = style;
    row.selectionStyle = CellSelectionStyle::None;
    row.height = kRowHeight;
    return row;
}

}  // namespace card_root

namespace cr = card_root;

// ---- creation ----

kivCardRootController::kivCardRootController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    if (auto obj = object()) setTitle(kivObject::kivTypeSectionDescription(kivObject::kivTypeSection(obj->kivType())));
    // The lambda captures a plain this because shared_from_this has no owner yet inside a
    // constructor. That holds as long as the renderer, which is a member of the card, is not used
    // after the card is gone.
    renderer_ = std::make_shared<cr::ModelRenderer>([this] { return model(); });
}

std::shared_ptr<kivCardRootController> kivCardRootController::create(std::weak_ptr<kivCardDelegate> host, bool editing) {
    // The rest of the setup waits until make_shared has returned. From then on shared_from_this
    // works, which nameRows and cellForRow need once the table asks for rows.
    auto card = std::make_shared<kivCardRootController>(std::move(host));
    // Without this the table would not report taps while it is editing, and the add rows and
    // disclosure rows of the editing form could not be opened by a tap.
    card->tableView().setAllowsSelectionDuringEditing(true);
    // Navigation buttons: close, then the form button unless the card is modal already.
    std::weak_ptr<kivCardDelegate> weakHost = card->kivDelegate_;
    // The button holds the host weakly, so it does not keep the host alive, and a tap after the
    // host is gone does nothing.
    auto stop = platform::ui::BarButtonItem::system(platform::ui::SystemItem::Stop, [weakHost](platform::ui::BarButtonItem&) {
        if (auto h = weakHost.lock()) h->dismissCard();
    });
    auto h = card->kivDelegate();
    if (h && !h->isModalCard()) {
        // A plain pointer is captured because the button ends up in this card's own navigation
        // item. A shared pointer there would make the card own itself, and its destructor would
        // not run.
        auto* raw = card.get();
        auto image = inspectorArtwork("dveForm.png");
        // If the artwork cannot be loaded, a titled button takes its place, so the form action
        // stays reachable.
        auto form = image ? platform::ui::BarButtonItem::withImage(*image, platform::ui::BarItemStyle::Plain)
                          : platform::ui::BarButtonItem::withTitle("Form", platform::ui::BarItemStyle::Plain);
        form->setAction([raw](platform::ui::BarButtonItem&) { raw->needModalCard(); });
        card->navigationItem().setLeftBarButtonItems({stop, form});
    } else {
        card->navigationItem().setLeftBarButtonItem(stop);
    }
    // A request to edit a card that may not be edited falls through to the second test, which
    // fails as well, so the card gets neither the editing form nor an edit button. An editable
    // card opened for viewing gets the button if it has an object.
    if (editing && card->isCanEdit())
        card->startEdit();
    else if (card->isCanEdit() && card->object())
        card->setEditButton();
    // The flags are cleared after startEdit, so values set during it do not survive creation.
    // isListEditMode needs isRowEditing_ to be false: with a leftover true the add rows would stay
    // away in the editing form.
    card->isMoveList_ = card->isRowEditing_ = card->isNeedCheck_ = card->isActiveCalendarRow_ = false;
    return card;
}

// A pending delayed update is cancelled here, so its timer cannot fire into a destroyed card.
kivCardRootController::~kivCardRootController() {
    if (updateDelay_) updateDelay_->invalidate();
}

// Asks the host on each call instead of storing the object, so the card follows a host that
// switches to another one. The result is null when the host is gone or has no object, and callers
// must test for that.
std::shared_ptr<kivObject> kivCardRootController::object() const {
    auto h = kivDelegate();
    return h ? h->object() : nullptr;
}

// ---- what the card may show ----

bool kivCardRootController::isCanEdit() {
    // With no host or no diagram nothing forbids editing. In a locked diagram the diagram object
    // itself remains editable while the objects in it do not; this keeps its Lock changes switch
    // enabled, so the lock can be taken off again from the card.
    auto h = kivDelegate();
    if (!h) return true;
    auto d = h->diagramm();
    if (!d || !d->isHiddenOrLocked()) return true;
    return h->object() == std::static_pointer_cast<kivObject>(d);
}

bool kivCardRootController::isTimingRows() {
    auto obj = object();
    return obj && obj->kivType() != ObjectTypeGroup && obj->kivType() != ObjectTypeComment;
}

bool kivCardRootController::isCanBeAssined() {
    auto obj = object();
    if (!obj) return false;
    const int32_t t = obj->kivType();
    return t != ObjectTypeComment && t != ObjectTypeDiagram && t != ObjectTypeTimeBuffer && t != ObjectTypeProxy;
}

bool kivCardRootController::isCanUseMaterials() {
    auto obj = object();
    // The order of the two tests matters: isCanBeAssined is false for a null object, so the short
    // circuit keeps obj from being dereferenced.
    return isCanBeAssined() && obj->kivType() != ObjectTypeGroup;
}

// Finds the folder whose versions section 3 lists: the object itself if it is a folder, or a
// diagram's parent if that is one. For a diagram the result also decides in flagSection whether
// section 3 holds versions or is already the flag section.
std::shared_ptr<kivFolder> kivCardRootController::versionFolder() {
    auto obj = object();
    if (!obj) return nullptr;
    if (obj->kivType() == ObjectTypeFolder) return std::dynamic_pointer_cast<kivFolder>(obj);
    if (obj->kivType() == ObjectTypeDiagram) {
        auto parent = obj->parent();
        if (parent && parent->kivType() == ObjectTypeFolder) return std::dynamic_pointer_cast<kivFolder>(parent);
    }
    return nullptr;
}

// Estimates lines from byte counts, with 14 points per byte for a name and 12 for a description. A
// 60-byte name in a 400-point view gives 840 / 380 + 1 = 3.2, cut to 3 lines; an empty text gives
// 1. Multi-byte characters count more than once, so such a text gets a taller row than its length
// needs.
long kivCardRootController::numberOfLinesFor(int32_t which) {
    auto obj = object();
    if (!obj) return 1;
    double chars = 0;
    if (which == kNameLines) chars = static_cast<double>(obj->name().value_or("").size()) * 14;
    else if (which == kDescriptionLines) chars = static_cast<double>(obj->description().value_or("").size()) * 12;
    else return 2;
    const double width = isViewLoaded() ? view()->bounds().width : 400;
    // A view narrower than its insets counts one line per point.
    return static_cast<long>(chars / std::max(1.0, width - 20) + 1);
}

bool kivCardRootController::isEditing() { return isViewLoaded() && tableView().isEditing(); }

// A swipe on a single row also puts the table into editing, and isRowEditing_ tells that case
// apart. Were a swipe counted here, add rows would appear in the middle of it and the row numbers
// would shift.
bool kivCardRootController::isListEditMode() { return isEditing() && !isRowEditing_; }

// The flag section is the last one, so its number also fixes how many sections the table has.
// Groups and comments have sections 0 to 7 before it, a diagram 0 to 2, or 0 to 3 when it lies in
// a folder, and other types 0 to 10. The number can equal one of the section constants, so code
// that switches on a section has to test for flagSection first.
long kivCardRootController::flagSection() {
    auto obj = object();
    if (!obj) return 11;
    switch (obj->kivType()) {
        case ObjectTypeComment:
        case ObjectTypeGroup: return 8;
        case ObjectTypeDiagram: return versionFolder() ? 4 : 3;
        default: return 11;
    }
}

// A diagram gets no Hidden object row, because the same flag is switched by Lock changes in its
// options. Without an object the single kind kFlagLinkNone is returned, which flagRows draws as
// the link row.
std::vector<int32_t> kivCardRootController::flagSectionRows() {
    auto obj = object();
    if (!obj) return {kFlagLinkNone};
    if (obj->kivType() == ObjectTypeDiagram) return {kFlagLink};
    return {kFlagHidden, kFlagLink, kFlagAppearance};
}

int32_t kivCardRootController::flagSectionTypeForRow(long row) {
    const auto kinds = flagSectionRows();
    return row >= 0 && row < static_cast<long>(kinds.size()) ? kinds[static_cast<std::size_t>(row)] : kFlagLinkNone;
}

// The parameter rows: up to three groups (time, location, link), a spacer between two groups
// that are both present. The count is the length of this list, so it always matches the
// kinds, also for an object that inherits an allocation it may not hold (a time buffer, a
// proxy) and for a group with time rows.
std::vector<int32_t> kivCardRootController::parmSectionRows() {
    // The flag is worked out anew with the list, so it describes the list built last and not
    // necessarily the rows the table is showing.
    isActiveCalendarRow_ = false;
    auto obj = object();
    if (!obj) return {};
    const bool listEdit = isListEditMode();
    std::vector<std::vector<int32_t>> groups(3);
    auto& time = groups[0];
    // While the whole list is edited the three time kinds are listed whether set or not, and
    // parmRows turns the unset ones into add rows. Otherwise a kind is listed when it has a value.
    if (listEdit && isTimingRows()) {
        time = {kParmExpectedTime, kParmLateStart, kParmCalendar};
    } else {
        if (obj->isHaveExpectedTime()) time.push_back(kParmExpectedTime);
        if (obj->lateStartTime() != 0) time.push_back(kParmLateStart);
        if (obj->calendar()) time.push_back(kParmCalendar);
    }
    // This compares pointers, not the contents of the calendars. An object without a calendar of
    // its own but with an actual one differs here too, so in viewing it shows the actual calendar
    // and no Calendar row.
    if (obj->calendar() != obj->actualCalendar()) {
        time.push_back(kParmActualCalendar);
        isActiveCalendarRow_ = true;
    }
    auto& location = groups[1];
    // Either allocation brings in the source row, so a destination without a source still has the
    // source row above it. The destination row is added for logistics processes alone.
    if ((listEdit && obj->isCanHaveAllocation()) || obj->allocation() || obj->destinationAllocation()) {
        location.push_back(kParmSource);
        if (obj->kivType() == ObjectTypeLogisticsProcess) location.push_back(kParmDestination);
    }
    auto& link = groups[2];
    if (listEdit) {
        link = {kParmLink, kParmIllustration};
        if (obj->kivType() != ObjectTypeGroup) link.push_back(kParmTint);
    } else {
        if (cr::hasText(obj->linkRef()) || cr::hasText(obj->linkTitle())) link.push_back(kParmLink);
        if (obj->image()) link.push_back(kParmIllustration);
        if (obj->colorAlpha() != 0) link.push_back(kParmTint);
    }
    std::vector<int32_t> kinds;
    // A spacer goes in front of a non-empty group when something precedes it, so the list neither
    // starts nor ends with one. List editing an ordinary object that can have an allocation and
    // whose calendars agree gives expected time, late start, calendar, spacer, source, spacer,
    // link, illustration, tint: nine rows, with spacers at 3 and 5.
    for (const auto& g : groups) {
        if (g.empty()) continue;
        if (!kinds.empty()) kinds.push_back(kParmSpacer);
        kinds.insert(kinds.end(), g.begin(), g.end());
    }
    return kinds;
}

long kivCardRootController::parmSectionNumberOfRows() { return static_cast<long>(parmSectionRows().size()); }

// A row number has meaning for the list of the moment only, since entering or leaving list editing
// can renumber the rows. A number outside the list gives kParmNone, which didSelectRow ignores.
int32_t kivCardRootController::parmSectionTypeForRow(long row) {
    const auto kinds = parmSectionRows();
    return row >= 0 && row < static_cast<long>(kinds.size()) ? kinds[static_cast<std::size_t>(row)] : kParmNone;
}

std::optional<std::string> kivCardRootController::headerFor(const std::shared_ptr<kivObject>& obj, long section) {
    // The flag section is ruled out before the switch because its number can match a section
    // constant: a comment's flags are section 8, which is also kSectionInputs, and without this
    // test they would be headed Inputs.
    if (section == flagSection() || section == kSectionType || !obj) return std::nullopt;
    const int32_t type = obj->kivType();
    const bool editing = isEditing();
    switch (section) {
        case kSectionName: return platform::localized("Name & Description");
        case kSectionOptions:
            switch (type) {
                case ObjectTypeDecisionPoint: return platform::localized("Decision options");
                case ObjectTypeTrigger: return platform::localized("Trigger options");
                case ObjectTypeFolder: return platform::localized("Folder options");
                case ObjectTypeDiagram: return platform::localized("Diagram options");
                case ObjectTypeProxy: return platform::localized("Proxy options");
                case ObjectTypeGroup: return platform::localized("Group options");
                case ObjectTypeComment: return platform::localized("Comment style");
                default: return std::nullopt;
            }
        case kSectionDrillDown:
            if (type == ObjectTypeDiagram && versionFolder()) return platform::localized("Diagram versions");
            if (kivObject::kivTypeCanDrillDown(type)) return platform::localized("Drill down diagram");
            return std::nullopt;
        case kSectionTiming:
            if (!isTimingRows()) return std::nullopt;
            // The timing mode is a static setting of kivObject and not a property of the inspected
            // object, so the same object can be headed either way.
            return platform::localized(kivObject::timingMode() == kivTiming::kPlan ? "Planned timing" : "Timing");
        case kSectionWork:
            // An empty resource section keeps its number and loses its title. In editing the title
            // stays, because the section can then hold an add row.
            if (isCanBeAssined() && ((obj->assignments() && !obj->assignments()->empty()) || editing))
                return platform::localized("Work resources");
            return std::nullopt;
        case kSectionMaterial: {
            if (!isCanUseMaterials()) return std::nullopt;
            const auto usages = obj->materialUsages();
            if ((usages && !usages->empty()) || editing) return platform::localized("Material resources");
            return std::nullopt;
        }
        case kSectionParm:
            if (editing || obj->isHaveExpectedTime() || obj->lateStartTime() != 0 || cr::hasText(obj->linkRef()) ||
                cr::hasText(obj->linkTitle()) || obj->image())
                return platform::localized("Parameters");
            return std::nullopt;
        case kSectionInputs: return platform::localized("Inputs");
        case kSectionOutputs: return platform::localized("Outputs");
        case kSectionScore: return platform::localized("Diagram score percent");
        default: return std::nullopt;
    }
}

InspectorPageModel kivCardRootController::model() {
    auto obj = object();
    const long last = flagSection();
    // The index in the vector is the section number, so sections without content stay as empty
    // entries. The table callbacks build this model anew for row counts, heights, editing styles,
    // commits and taps. The row builders therefore run very often and must give the same rows as
    // long as the object and the editing state are unchanged.
    InspectorPageModel m(static_cast<std::size_t>(last + 1));
    for (long section = 0; section <= last; ++section) {
        auto& s = m[static_cast<std::size_t>(section)];
        s.header = headerFor(obj, section);
        // The flags are handled ahead of the object test. Without an object the card still has
        // twelve sections, and the last one alone has rows.
        if (section == last) {
            flagRows(obj, s);
            continue;
        }
        if (!obj) continue;
        switch (section) {
            case kSectionType: typeRows(obj, s); break;
            case kSectionName: nameRows(obj, s); break;
            case kSectionOptions: optionRows(obj, s); break;
            case kSectionDrillDown: drillDownRows(obj, s); break;
            case kSectionTiming: timingRows(obj, s); break;
            case kSectionWork: workRows(obj, s); break;
            case kSectionMaterial: materialRows(obj, s); break;
            case kSectionParm: parmRows(obj, s); break;
            case kSectionInputs: linkRows(obj, true, s); break;
            case kSectionOutputs: linkRows(obj, false, s); break;
            case kSectionScore: scoreRows(obj, s); break;
            default: break;
        }
    }
    return m;
}

// ---- shared rows ----

InspectorRow kivCardRootController::switchRow(const std::string& text, bool on, std::function<void(bool)> changed) {
    InspectorRow row;
    row.reuseIdentifier = "CellIdentifierTC0R";
    row.style = CellStyle::Default;
    row.selectionStyle = CellSelectionStyle::None;
    row.text = platform::localized(text);
    row.bold = true;
    row.fontSize = 17;
    row.height = cr::kRowHeight;
    // Whether the switch can be used is decided when the row is built, so a changed lock shows
    // once the table asks for the cell again.
    row.toggle = InspectorSwitch{on, isCanEdit(), std::move(changed)};
    return row;
}

// A null image is turned into an empty string, because making a std::string from a null pointer is
// undefined behaviour. Shrinking is switched off here; parmRows turns it on again for some of its
// add rows.
InspectorRow kivCardRootController::addRow(const std::string& text, const char* image) {
    InspectorRow row = kivProjectPageDelegate::addRow(text, image ? image : "");
    row.shrinks = false;
    return row;
}

InspectorRow kivCardRootController::spacerRow() {
    InspectorRow row;
    row.reuseIdentifier = "CellIdentifierSeparator";
    row.style = CellStyle::Default;
    row.selectionStyle = CellSelectionStyle::None;
    row.height = cr::kSpacerHeight;
    return row;
}

InspectorRow kivCardRootController::colorRow(const std::shared_ptr<kivObject>& obj, const char* identifier) {
    InspectorRow row;
    row.reuseIdentifier = identifier;
    row.style = CellStyle::Default;
    row.selectionStyle = CellSelectionStyle::None;
    row.height = cr::kRowHeight;
    row.accessory = isCanEdit() ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    row.editingAccessory = AccessoryType::DisclosureIndicator;
    const double r = obj->colorRed(), g = obj->colorGreen(), b = obj->colorBlue(), a = obj->colorAlpha();
    // The alpha appears as a rounded percentage after the colour's name, so 0.35 adds (35%).
    const std::string text =
        platform::format("%s (%.0f%%)", kivColorSelectionController::colorName(r, g, b).c_str(), a * 100);
    row.detail = text;  // for readers of the table (the default cell shows no detail)
    // The function runs later, when a cell is filled, so it takes copies of the colour and the
    // text and does not touch the object then.
    row.customize = [r, g, b, a, text](TableViewCell& cell) {
        auto& content = cell.contentView();
        // A reused cell still holds the swatch of its last use, which is found by its tag and
        // recoloured. Making a new one each time would pile up views in the cell. After the block
        // the raw pointer relies on the content view holding the new swatch.
        auto* swatch = dynamic_cast<kivColorSampleLayer*>(content.viewWithTag(cr::kSwatchTag));
        if (swatch == nullptr) {
            auto made = std::make_shared<kivColorSampleLayer>(platform::Rect{10, 6, 64, 32});
            made->setTag(cr::kSwatchTag);
            swatch = made.get();
            content.addSubview(made);
        }
        swatch->setColorRed(r);
        swatch->setColorGreen(g);
        swatch->setColorBlue(b);
        swatch->setColorAlpha(a);
        swatch->setNeedsDisplay();
        auto* label = dynamic_cast<platform::ui::Label*>(content.viewWithTag(cr::kColorNameTag));
        if (label == nullptr) {
            // A cell that has not been laid out has empty bounds, so 320 by 44 is assumed. The
            // label then starts 224 wide and 32 high, and its autoresizing mask lets it follow the
            // cell's real size.
            const double w = cell.bounds().width > 0 ? cell.bounds().width : 320;
            const double h = cell.bounds().height > 0 ? cell.bounds().height : cr::kRowHeight;
            auto made = std::make_shared<platform::ui::Label>(platform::Rect{86, 6, w - 96, h - 12});
            made->setTag(cr::kColorNameTag);
            made->setFont(platform::gfx::Font::systemFont(19));
            made->setTextColor(cr::darkText());
            made->setBackgroundColor(platform::gfx::Color::clear());
            made->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
            label = made.get();
            content.addSubview(made);
        }
        label->setText(text);
    };
    return row;
}

// ---- section 0: type and number ----

void kivCardRootController::typeRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    // The two rows report -1 and -2 to selectOption, which keeps them apart from the option rows
    // of section 2, whose numbers start at 0.
    kivGeneralPageDelegate::typeAndNumberRowsFor(
        obj, isEditing(), [this] { selectOption(-1); }, [this] { selectOption(-2); }, s);
}

// ---- section 1: name and description ----

void kivCardRootController::nameRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    const double nameLines = static_cast<double>(numberOfLinesFor(kNameLines));
    const double descLines = static_cast<double>(numberOfLinesFor(kDescriptionLines));
    InspectorRow name;
    name.style = CellStyle::Default;
    name.selectionStyle = CellSelectionStyle::None;
    // The copy is taken before either branch fills in its part, so both rows start from the same
    // plain settings.
    InspectorRow desc = name;
    if (isEditing()) {
        // The card owns the two text views, so they get it as a weak delegate. A shared reference
        // back would form a cycle and keep the card alive.
        auto self = std::dynamic_pointer_cast<platform::ui::TextViewDelegate>(
            std::static_pointer_cast<kivCardRootController>(shared_from_this()));
        auto editor = [&](bool isName) {
            auto view = std::make_shared<platform::ui::TextView>();
            view->setBackgroundColor(platform::gfx::Color::clear());
            view->setTextDelegate(std::weak_ptr<platform::ui::TextViewDelegate>(self));
            view->setText(isName ? obj->name().value_or("") : obj->description().value_or(""));
            view->setFont(isName ? platform::gfx::Font::boldSystemFont(17) : platform::gfx::Font::systemFont(15));
            return view;
        };
        // The model is rebuilt again and again while the user types, so the editor is made once
        // and handed out each time after that. A new one per build would throw away the typed
        // text. The old value is saved in the same step, so it stays the value from before editing
        // even if the object's name changes meanwhile.
        if (!nameEdit_) {
            nameEdit_ = editor(true);
            nameBefore_ = obj->name();
        }
        if (!descEdit_) {
            descEdit_ = editor(false);
            descBefore_ = obj->description();
        }
        name.reuseIdentifier = "KivCardLabelEditCell0";
        name.editor = nameEdit_;
        name.editorInsetX = 2;
        name.editorInsetY = 5;
        // One line gives 14 + 20 + 40 = 74 points and three give 114. Twelve lines still fit with
        // 294, and from 13 lines on the limit of 300 applies. The line count comes from the name
        // stored in the object, not from the text in the editor.
        name.height = std::min(cr::kEditingMaxHeight, 14 + 20 * nameLines + 40);
        desc.reuseIdentifier = "KivCardLabelEditCell1";
        desc.editor = descEdit_;
        desc.editorInsetX = 2;
        desc.editorInsetY = 4;
        // The description has smaller lines and more spare room: one line gives 100 points, 13
        // lines give 292, and from 14 lines on the limit applies.
        desc.height = std::min(cr::kEditingMaxHeight, 14 + 16 * descLines + 70);
    } else {
        kivGeneralPageDelegate::nameRowsForViewing(obj, name, desc, nameLines, descLines);
    }
    s.rows.push_back(std::move(name));
    s.rows.push_back(std::move(desc));
}

// ---- section 2: the options of the type ----

void kivCardRootController::optionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    switch (obj->kivType()) {
        case ObjectTypeDecisionPoint: decisionOptionRows(obj, s); break;
        case ObjectTypeTrigger: triggerOptionRows(obj, s); break;
        case ObjectTypeFolder: folderOptionRows(obj, s); break;
        case ObjectTypeDiagram: diagramOptionRows(obj, s); break;
        case ObjectTypeProxy: proxyOptionRows(obj, s); break;
        case ObjectTypeComment: commentOptionRows(obj, s); break;
        case ObjectTypeTimeBuffer: bufferOptionRows(obj, s); break;
        case ObjectTypeGroup: groupOptionRows(obj, s); break;
        default: break;
    }
}

void kivCardRootController::addOptionRow(InspectorSection& s, InspectorRow row) {
    const long r = static_cast<long>(s.rows.size());
    // Both callbacks capture the row's position, so selectOption and commitOption work by row
    // number. A row inserted in one of the option builders renumbers the rows after it, and the
    // code that handles the numbers has to follow. A tap set by the builder beforehand is kept.
    if (!row.select) row.select = [this, r] { selectOption(r); };
    row.commit = [this, r](CellEditingStyle style) { commitOption(style, r); };
    s.rows.push_back(std::move(row));
}

// The number of options, then each option's letter and text.
void kivCardRootController::decisionOptionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    // altCount means something else for each type: here the number of options, in
    // triggerOptionRows the kind of trigger, and in groupOptionRows the selected layout.
    const long options = static_cast<long>(obj->altCount());
    InspectorRow count = cr::plainRow("KivCardDecisionCountCell", CellStyle::Value1);
    count.text = platform::localized("Number of options");
    count.detail = platform::format("%li", options);
    count.accessory = isCanEdit() ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    count.canEdit = true;
    addOptionRow(s, std::move(count));
    const auto texts = kivGeneralPageDelegate::optionTexts(*obj);
    static constexpr std::array<const char*, cr::kSlots> kLabels{"A:", "B:", "C:", "D:"};
    // Row 0 is the count, so option A is row 1 and its label and text sit at index 0. With an
    // altCount above four the count row still gives the full number, but the list stops at D.
    for (long r = 1; r <= std::min(options, cr::kSlots); ++r) {
        InspectorRow row = cr::plainRow(cr::kOptionCell, CellStyle::Value2);
        row.indentWhileEditing = false;
        row.text = kLabels[static_cast<std::size_t>(r - 1)];
        row.detail = texts[static_cast<std::size_t>(r - 1)];
        row.canEdit = true;
        // Delete is offered from three options up. With three, one of them can be removed; with
        // the two that remain the rows have no delete control.
        row.editingStyle = options >= 3 ? CellEditingStyle::Delete : CellEditingStyle::None;
        row.canMove = true;
        addOptionRow(s, std::move(row));
    }
}

// The kind of trigger, and its date, delay or port unless it is fired by hand.
void kivCardRootController::triggerOptionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    auto trigger = std::dynamic_pointer_cast<kivTrigger>(obj);
    const uint64_t kind = obj->altCount();
    InspectorRow type = cr::plainRow(cr::kOptionCell, CellStyle::Value2);
    type.text = platform::localized("Type:");
    type.detail = trigger ? trigger->typeDescription() : std::string();
    type.accessory = isCanEdit() ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    addOptionRow(s, std::move(type));
    // A trigger of kind none or manual has nothing more to set, so row 1 does not exist for it.
    if (kind == TriggerTypeNone || kind == TriggerTypeManual) return;
    InspectorRow row = cr::plainRow(cr::kOptionCell, CellStyle::Value2);
    kivGeneralPageDelegate::fillTriggerDetailRow(*obj, trigger.get(), kind, row);
    addOptionRow(s, std::move(row));
}

// Moving the folder, its sharing and its own timing.
void kivCardRootController::folderOptionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    auto folder = std::dynamic_pointer_cast<kivFolder>(obj);
    if (!folder) return;
    const AccessoryType opens = isCanEdit() ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    InspectorRow move = cr::plainRow(cr::kPortCell, CellStyle::Subtitle);
    move.text = platform::localized("Move folder to diagram");
    move.textColor = cr::darkText();
    move.accessory = opens;
    addOptionRow(s, std::move(move));
    InspectorRow cloud = cr::plainRow("KivCardFolderCloudCell", CellStyle::Value2);
    cloud.text = platform::localized("iCloud");
    // Unless the cloud is active the row gets neither highlight nor arrow. It still goes through
    // addOptionRow, so a tap reaches selectOption(1) in that state too.
    if (kivCloudCoordinator::cloudStatus() == kivCloudCoordinator::StatusActive) {
        cloud.selectionStyle = CellSelectionStyle::Blue;
        cloud.accessory = opens;
        cloud.detail = kivFolder::folderSyncModeDesc(folder->syncMode());
    } else {
        cloud.detail = platform::localized("Share not available");
    }
    addOptionRow(s, std::move(cloud));
    addOptionRow(s, switchRow("Use timing", folder->isUseTiming(), [this](bool on) { setFolderUseTiming(on); }));
    addOptionRow(s, switchRow("Show timing", folder->isShowTiming(), [this](bool on) { setFolderTiming(on); }));
}

// The diagram's three switches, then its checklist.
void kivCardRootController::diagramOptionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    auto d = std::dynamic_pointer_cast<kivDiagramm>(obj);
    if (!d) return;
    const std::array<std::pair<const char*, bool>, 3> switches{
        {{"Lock changes", d->isHiddenOrLocked()}, {"Sync plan on real", d->isSyncPlan()}, {"Footer", d->isFlagA()}}};
    const std::array<std::function<void(bool)>, 3> actions{[this](bool on) { lockChanged(on); },
                                                           [this](bool on) { syncPlanChanged(on); },
                                                           [this](bool on) { showFooterChanged(on); }};
    for (std::size_t i = 0; i < switches.size(); ++i) {
        auto row = switchRow(switches[i].first, switches[i].second, actions[i]);
        // These switches shrink or wrap their text, unlike the other switch rows, and the separate
        // identifier keeps their cells from being reused for those.
        row.reuseIdentifier = "CellIdentifierTC0RD";
        row.shrinks = true;
        // The size is counted in bytes of the translated text, so a translation with accented
        // letters can reach the limit with fewer than 33 characters. Zero lines means no line
        // limit, so the text wraps.
        if (row.text.size() >= cr::kLongLabel) {
            row.lines = 0;
            row.fontSize = 14;
        }
        addOptionRow(s, std::move(row));
    }
    // The spacer takes a row number like the others: switches 0 to 2, spacer 3, checklist 4, step
    // 5. cellForRow looks for the step at row 5, so a row added or removed here means changing
    // that number as well.
    addOptionRow(s, spacerRow());
    InspectorRow checklist = cr::plainRow(cr::kPortCell, CellStyle::Default);
    checklist.text = platform::localized("Checklist");
    checklist.textColor = cr::darkText();
    checklist.accessory = checklist.editingAccessory = AccessoryType::DisclosureIndicator;
    addOptionRow(s, std::move(checklist));
    // This row gives the step its place and height, while its cell is made in cellForRow. Both
    // take the height from cellFullHeightForNumber, so they agree as long as the width is the
    // same. Before the view is loaded a width of 400 is assumed.
    InspectorRow step = cr::plainRow(kivChecklistStepCell::kReuseIdentifier, CellStyle::Default);
    const double width = isViewLoaded() ? tableView().bounds().width : 400;
    step.height = kivChecklistStepCell::cellFullHeightForNumber(checklistSafeNumber(*d), width);
    addOptionRow(s, std::move(step));
}

// The master the proxy stands for, or the row that sets one.
void kivCardRootController::proxyOptionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    auto proxy = std::dynamic_pointer_cast<kivProxy>(obj);
    // A proxy without a master and an object that is not a kivProxy end up in the same branch. The
    // editing style follows the master, Delete when there is one and Insert when there is none, so
    // one row covers both states.
    auto master = proxy ? proxy->master() : nullptr;
    InspectorRow row = cr::plainRow("KivCardProxyCell", CellStyle::Subtitle);
    row.image = "dveGoTo.png";
    row.editingAccessory = AccessoryType::DisclosureIndicator;
    row.accessory = isCanEdit() ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    if (master) {
        // An unnamed master reads as its type, in grey.
        const ShownName name = shownName(*master);
        row.text = name.text;
        row.textColor = name.color(platform::gfx::Color::black());
        auto d = master->diagramm();
        row.detail = d ? d->name().value_or("") : std::string();
    } else {
        row.text = platform::localized("Set object to proxy");
    }
    row.canEdit = true;
    row.editingStyle = master ? CellEditingStyle::Delete : CellEditingStyle::Insert;
    addOptionRow(s, std::move(row));
}

// The comment's style; every style to choose from while the list is edited.
void kivCardRootController::commentOptionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    auto comment = std::dynamic_pointer_cast<kivComment>(obj);
    const uint64_t current = comment ? comment->commentStyle() : 0;
    const bool all = isListEditMode() && isCanEdit();
    // Outside list editing both bounds are the current style, which gives one row. With style 3
    // set, viewing shows that one row checked, and list editing shows styles 0 to 4 with the
    // fourth row checked.
    for (uint64_t style = all ? 0 : current; style <= (all ? 4 : current); ++style) {
        InspectorRow row = cr::plainRow("KivCardCommStyle", CellStyle::Default);
        row.fontSize = 17;
        row.text = kivComment::commentStyleString(style);
        row.accessory = style == current ? AccessoryType::Checkmark : AccessoryType::None;
        const auto chosen = all ? style : current;
        // The tap reports the style and not the row number that addOptionRow would put in: the
        // single row of style 3 has row number 0.
        row.select = [this, chosen] { selectOption(static_cast<long>(chosen)); };
        addOptionRow(s, std::move(row));
    }
}

// The buffer's fever chart, when it has data to draw.
void kivCardRootController::bufferOptionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    auto buffer = std::dynamic_pointer_cast<kivTimeBuffer>(obj);
    // Without data the section stays empty. It has no header for a time buffer either, so nothing
    // of it is left to read.
    if (!buffer || !buffer->isHaveFeverDataToDraw()) return;
    InspectorRow row = cr::plainRow("KivCardFChart", CellStyle::Default);
    row.height = cr::kFeverChartHeight;
    if (!feverChartView_) {
        feverChartView_ = std::make_shared<kivFeverChartView>();
        feverChartView_->setFeverChart(std::make_shared<kivFeverChart>());
    }
    // The view is kept between builds of the model, and so is its chart. Without the clear, each
    // build would add the same buffer to the chart once more.
    feverChartView_->feverChart()->clear();
    feverChartView_->feverChart()->addBuffer(buffer, 0);
    feverChartView_->setNeedsDisplay();
    row.editor = feverChartView_;
    row.editorInsetX = 5;
    row.editorInsetY = 6;
    addOptionRow(s, std::move(row));
}

// The group's layout, its colour and, with assignments, colour mixing.
void kivCardRootController::groupOptionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    InspectorRow layout = cr::plainRow("KivCardGroupLayoutCell", CellStyle::Default);
    layout.height = cr::kGroupLayoutHeight;
    // altCount serves directly as the index of the selected segment: 0 for Area, 1 for Swimlane H
    // and 2 for Swimlane V. The order of the titles is therefore tied to the stored values and
    // cannot be changed by itself.
    layout.segments = InspectorSegments{platform::localized("Group layout"),
                                        {platform::localized("Area"), platform::localized("Swimlane H"),
                                         platform::localized("Swimlane V")},
                                        static_cast<long>(obj->altCount()),
                                        isCanEdit(),
                                        [this](long segment) { groupLayoutChanged(segment); }};
    addOptionRow(s, std::move(layout));
    addOptionRow(s, colorRow(obj, "CellIdentifierColor"));
    if (obj->assignments()) {
        auto group = std::dynamic_pointer_cast<kivGroup>(obj);
        addOptionRow(s, switchRow("Mix color", group && group->isColorMix(), [this](bool on) { setGroupMixColor(on); }));
    }
}

// ---- section 3: drill-down diagram or versions ----

void kivCardRootController::drillDownRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    auto folder = versionFolder();
    const bool mayEdit = isCanEdit();
    const bool editing = isEditing();
    // As with the options, the callbacks get the row number. When versions are listed, number 1 is
    // the title, so selectDrillDown and commitDrillDown receive numbers that are one above the
    // version's index from row 2 on.
    auto add = [&](InspectorRow row) {
        const long r = static_cast<long>(s.rows.size());
        row.select = [this, r] { selectDrillDown(r); };
        row.commit = [this, r](CellEditingStyle style) { commitDrillDown(style, r); };
        row.canEdit = true;
        s.rows.push_back(std::move(row));
    };
    if (folder && folder->haveDrillDown()) {
        const auto& versions = folder->versions();
        const long n = versions ? static_cast<long>(versions->size()) : 0;
        // Row 0 is the first version, row 1 the title, and the other versions follow from row 2;
        // in editing an add row closes the list. Three versions give 4 rows in viewing and 5 in
        // editing. A folder without a version list has its drill-down diagram alone, or that, the
        // title and the add row in editing.
        const long count = versions ? n + (editing ? 2 : 1) : (editing ? 3 : 1);
        // True when the card shows a diagram inside the folder and not the folder itself. The
        // version that stands for this diagram then has no delete control, so the card does not
        // remove the very object it is showing.
        const bool inspectsOwn = obj != folder && versions.has_value();
        auto drillName = [&folder] {
            auto d = folder->drillDown();
            return d ? d->name().value_or("") : std::string();
        };
        for (long r = 0; r < count; ++r) {
            InspectorRow row;
            row.style = CellStyle::Subtitle;
            row.selectionStyle = CellSelectionStyle::None;
            row.height = cr::kRowHeight;
            if (r == 1) {
                row.reuseIdentifier = "KivCardFolderVersionTitleCell";
                row.text = platform::localized("Versions");
                row.fontSize = 13;
                row.textColor = cr::gray();
                row.height = cr::kVersionsTitleHeight;
                add(std::move(row));
                continue;
            }
            row.reuseIdentifier = "KivCardFolderVersionCell";
            row.image = cr::kDrillDownImage;
            // This takes out the gap made by the title: row 2 is version 1 and row 3 is version 2.
            // With three versions in editing, row 4 gives index 3, which is past the end and so
            // becomes the add row.
            const long index = r == 0 ? 0 : r - 1;
            if (!versions) {
                if (r == 0) {
                    row.text = drillName();
                    row.accessory = row.editingAccessory = AccessoryType::DisclosureIndicator;
                    row.editingStyle = CellEditingStyle::Delete;
                } else {
                    row.text = platform::localized("Add folder version");
                    row.image.clear();
                    row.editingStyle = CellEditingStyle::Insert;
                }
            } else if (index < n) {
                const auto& v = (*versions)[static_cast<std::size_t>(index)];
                // A version without a name of its own borrows that of the folder's drill-down
                // diagram, and one without a date is labelled as the original version.
                row.text = v && v->name() ? *v->name() : drillName();
                const auto date = v ? v->versionDate() : std::nullopt;
                row.detail = date ? kivObject::dateString(date, false).value_or("")
                                  : platform::localized("Original version");
                const bool own = v && v->linkID() == obj->kivID();
                row.accessory = row.editingAccessory =
                    own ? AccessoryType::Checkmark : AccessoryType::DetailDisclosureButton;
                row.editingStyle = inspectsOwn && own ? CellEditingStyle::None : CellEditingStyle::Delete;
                row.canMove = n >= 2;
                // The row number is passed on as an index path, so the handler has to allow for
                // the title at row 1 just as the tap does.
                row.accessoryTap = [this, r] { accessoryButtonTapped(tableView(), {kSectionDrillDown, r}); };
            } else {
                row.text = platform::localized("Add folder version");
                row.image.clear();
                row.editingStyle = CellEditingStyle::Insert;
            }
            add(std::move(row));
        }
        return;
    }
    const bool typeDrills = kivObject::kivTypeCanDrillDown(obj->kivType());
    if (!folder && !typeDrills) return;
    InspectorRow row;
    row.reuseIdentifier = "KivCardDrilldownCell";
    row.style = CellStyle::Default;
    row.selectionStyle = CellSelectionStyle::None;
    row.image = cr::kDrillDownImage;
    row.height = cr::kRowHeight;
    // For a diagram that lies in a folder the row is about the folder's drill-down and not the
    // diagram's own. The cast gives both branches the same pointer type.
    std::shared_ptr<kivObject> concerned = folder ? std::static_pointer_cast<kivObject>(folder) : obj;
    if (concerned->haveDrillDown()) {
        auto d = concerned->drillDown();
        row.text = d ? d->name().value_or("") : std::string();
        row.accessory = row.editingAccessory = AccessoryType::DisclosureIndicator;
        row.editingStyle = CellEditingStyle::Delete;
    } else if (kivObject::kivTypeCanDrillDown(concerned->kivType()) && mayEdit) {
        row.text = platform::localized("Add drill down diagram");
        row.accessory = row.editingAccessory = AccessoryType::DisclosureIndicator;
        row.editingStyle = CellEditingStyle::Insert;
    } else {
        row.text = platform::localized("Not avaible");
        row.editingStyle = CellEditingStyle::Insert;
    }
    add(std::move(row));
}

// ---- section 4: the current timing ----

void kivCardRootController::timingRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    if (!isTimingRows()) return;
    auto timing = obj->timing();
    const int32_t type = obj->kivType();
    const bool section200 = kivObject::kivTypeSection(type) == ObjectTypeCommonResource;
    // selectTiming gets the row number, which depends on the rows above. For a common resource
    // whose timing has ended, rows 0 to 2 are the timing, 3 the milestone, 4 the fix switch, 5 the
    // posting and 6 the event. For another type without a timing, row 0 says so, and switch,
    // posting and event are 1, 2 and 3. A change of order here has to be matched in that handler.
    auto add = [&](InspectorRow row) {
        const long r = static_cast<long>(s.rows.size());
        row.select = [this, r] { selectTiming(r); };
        s.rows.push_back(std::move(row));
    };
    if (!timing) {
        InspectorRow none;
        none.reuseIdentifier = cr::kPortCell;
        none.style = CellStyle::Default;
        none.selectionStyle = CellSelectionStyle::None;
        none.height = cr::kRowHeight;
        none.text = platform::localized("No timing");
        none.textColor = cr::lightGray();
        add(std::move(none));
    } else {
        const auto [caption, value] = kivCardTiming6Controller::timingSummary(*obj, *timing);
        InspectorRow progress;
        progress.reuseIdentifier = "KivCardTimingCell";
        progress.style = CellStyle::Value2;
        progress.selectionStyle = CellSelectionStyle::None;
        progress.height = cr::kRowHeight;
        progress.text = caption;
        progress.detail = value;
        if (isTimingPageFor(obj)) progress.accessory = progress.editingAccessory = AccessoryType::DisclosureIndicator;
        add(progress);
        // The start row takes over the progress row's style, so the arrow that row may carry has
        // to be removed again. The same variable is then reused for the end; this works because
        // add takes its row by value. A timing without an end has no End row.
        InspectorRow start = progress;
        start.accessory = start.editingAccessory = AccessoryType::None;
        start.text = platform::localized("Start");
        start.detail = timing->startDateString().value_or("");
        add(start);
        if (timing->end()) {
            start.text = platform::localized("End");
            start.detail = timing->endDateString().value_or("");
            add(start);
        }
    }
    if (section200) {
        InspectorRow milestone;
        milestone.reuseIdentifier = "KivCardMilestone";
        milestone.style = CellStyle::Value2;
        milestone.selectionStyle = CellSelectionStyle::None;
        milestone.height = cr::kRowHeight;
        milestone.text = platform::localized("Milestone");
        milestone.image = cr::kFixedStartImage;
        milestone.accessory = milestone.editingAccessory = AccessoryType::DisclosureIndicator;
        milestone.detail = obj->objectDate() ? kivObject::dateString(obj->objectDate(), false).value_or("")
                                             : platform::localized("Not defined");
        add(std::move(milestone));
    }
    auto fixed = switchRow("Fix start date", obj->isStartDateFixed(), [this](bool on) { startFixerChanged(on); });
    fixed.image = cr::kFixedStartImage;
    add(std::move(fixed));
    // Without a calendar watch the section ends at Fix start date, so neither the posting choice
    // nor the event row gets a number.
    if (!kivCalendarWatch::calendarWatch()) return;
    InspectorRow posting;
    posting.reuseIdentifier = "CellIdentifierTCCR";
    posting.style = CellStyle::Default;
    posting.selectionStyle = CellSelectionStyle::None;
    posting.height = cr::kPostingHeight;
    posting.segments = InspectorSegments{platform::localized("Calendar & Reminders event"),
                                         {platform::localized("No event"), platform::localized("Calendar App"),
                                          platform::localized("Reminders App")},
                                         static_cast<long>(obj->extAppPostType()),
                                         true,
                                         [this](long segment) { calendarPostTypeChanged(segment); }};
    add(std::move(posting));
    InspectorRow event;
    event.reuseIdentifier = "KivCardTimingCalendarCell";
    event.style = CellStyle::Default;
    event.selectionStyle = CellSelectionStyle::None;
    event.height = cr::kRowHeight;
    const bool hasEvent = obj->calendarEventID().has_value();
    // For reminders the row just reports whether the event was created and has no arrow. For the
    // calendar it has one in both cases, and the grey text marks an event that does not exist yet.
    if (obj->isRemindersPost()) {
        event.text = platform::localized(hasEvent ? "\"Reminders\" event created" : "\"Reminders\" event not created");
        event.textColor = cr::lightGray();
    } else {
        event.text = platform::localized(hasEvent ? "Calendar Event" : "Calendar event conditions");
        if (!hasEvent) event.textColor = cr::lightGray();
        event.accessory = event.editingAccessory = AccessoryType::DisclosureIndicator;
    }
    add(std::move(event));
}

// ---- sections 5 and 6: work and material resources ----

void kivCardRootController::workRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    if (!isCanBeAssined()) return;
    const bool mayEdit = isCanEdit();
    const auto& list = obj->assignments();
    const long count = list ? static_cast<long>(list->size()) : 0;
    for (long i = 0; i < count; ++i) {
        auto assignment = (*list)[static_cast<std::size_t>(i)];
        InspectorRow row = kivProjectPageDelegate::assignmentRow(assignment, true);
        // Assignments of another subtype are listed but cannot be changed here: their tap does
        // nothing and their commit returns before removing anything.
        const bool own = assignment->subtype() == kivAssignment::kOwn;
        row.select = [this, assignment, own] {
            if (own) openAssignment(assignment);
        };
        row.commit = [this, assignment](CellEditingStyle style) {
            // The object is asked for again at this moment, because the host may be gone since the
            // row was built.
            auto o = object();
            if (style != CellEditingStyle::Delete || !o || assignment->subtype() != kivAssignment::kOwn) return;
            o->removeAssignment(assignment);
            std::vector<long> sections{kSectionWork, kSectionParm};
            // The options of a group include Mix color, a row that depends on the assignments, so
            // that section is rebuilt along with the others.
            if (o->kivType() == ObjectTypeGroup) sections.push_back(kSectionOptions);
            reload(sections, platform::ui::RowAnimation::Fade);
            if (auto h = kivDelegate()) h->objectChangedWithDelay(1.0);
        };
        s.rows.push_back(std::move(row));
    }
    if (isListEditMode() && mayEdit) {
        InspectorRow add = kivProjectPageDelegate::addRow("Assign working resource", "");
        add.canEdit = true;
        add.editingStyle = CellEditingStyle::Insert;
        add.select = [this] { addAssignment(); };
        // Tap and insert control lead to the same action. The style is tested so that another
        // editing action on this row adds nothing.
        add.commit = [this](CellEditingStyle style) {
            if (style == CellEditingStyle::Insert) addAssignment();
        };
        s.rows.push_back(std::move(add));
    }
}

void kivCardRootController::materialRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    if (!isCanUseMaterials()) return;
    const bool mayEdit = isCanEdit();
    const auto list = obj->materialUsages();
    const long count = list ? static_cast<long>(list->size()) : 0;
    for (long i = 0; i < count; ++i) {
        auto usage = (*list)[static_cast<std::size_t>(i)];
        InspectorRow row = kivProjectPageDelegate::materialRow(usage, true, isEditing());
        row.accessory = row.editingAccessory = AccessoryType::DisclosureIndicator;
        row.select = [this, usage] { openMaterialUsage(usage); };
        row.commit = [this, usage](CellEditingStyle style) {
            auto o = object();
            // The subtype limits deletion alone: unlike an assignment, a usage of another subtype
            // can still be opened by a tap.
            if (style != CellEditingStyle::Delete || !o || usage->subtype() != kivMaterialUsage::kOwn) return;
            o->removeMaterialUsage(usage);
            reload({kSectionMaterial}, platform::ui::RowAnimation::Fade);
            if (auto h = kivDelegate()) h->objectChangedWithDelay(1.0);
        };
        s.rows.push_back(std::move(row));
    }
    if (isListEditMode() && mayEdit) {
        InspectorRow add = kivProjectPageDelegate::addRow("Add material resource", "");
        add.canEdit = true;
        add.editingStyle = CellEditingStyle::Insert;
        add.select = [this] { addMaterialUsage(); };
        add.commit = [this](CellEditingStyle style) {
            if (style == CellEditingStyle::Insert) addMaterialUsage();
        };
        s.rows.push_back(std::move(add));
    }
}

// ---- section 7: parameters ----

void kivCardRootController::parmRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    const bool mayEdit = isCanEdit();
    const AccessoryType opens = mayEdit ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    // The list is read once and the loop follows it, so a row and its kind stay together, and the
    // commit receives both. didSelectRow works out the kind from the row number again, using the
    // same method.
    const auto kinds = parmSectionRows();
    auto valueRow = [&](const std::string& text, std::string detail, const std::string& image) {
        InspectorRow row;
        row.reuseIdentifier = "KivCardParmTimeCell";
        row.style = CellStyle::Value1;
        row.selectionStyle = CellSelectionStyle::None;
        row.height = cr::kRowHeight;
        row.text = platform::localized(text);
        row.detail = std::move(detail);
        row.textColor = cr::darkText();
        row.accessory = opens;
        row.editingAccessory = AccessoryType::DisclosureIndicator;
        row.image = image;
        return row;
    };
    auto shrinking = [&](const std::string& text, const char* image = nullptr) {
        InspectorRow row = addRow(text, image);
        row.shrinks = true;
        return row;
    };
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const int32_t kind = kinds[i];
        const long r = static_cast<long>(i);
        InspectorRow row;
        bool present = false;
        switch (kind) {
            case kParmSpacer: row = spacerRow(); break;
            case kParmExpectedTime:
                present = obj->isHaveExpectedTime();
                row = present ? valueRow("Expected time", obj->objectTimeString(), "") : shrinking("Add expected time");
                break;
            case kParmLateStart:
                present = obj->lateStartTime() != 0;
                row = present ? valueRow("Late start", obj->objectLateStartTimeString(), "cardLateStart.png")
                              : shrinking("Add late start time", "cardLateStart.png");
                break;
            case kParmCalendar: {
                auto c = obj->calendar();
                present = c != nullptr;
                row = present ? valueRow("Calendar", c->name().value_or(""), "") : addRow("Set working calendar");
                if (present) {
                    // The icon is captured by value because the function runs when the cell is
                    // filled, after this block has ended.
                    const auto icon = c->icon();
                    row.customize = [icon](TableViewCell& cell) { cell.imageView().setImage(icon); };
                }
                break;
            }
            case kParmActualCalendar: {
                auto actual = obj->actualCalendar();
                row = addRow("Inspect actual calendar");
                // The kind is listed when the two calendars differ, which includes an own calendar
                // with no actual one. There is nothing to open in that case, so the row turns grey
                // and loses its arrow.
                if (actual) {
                    const auto icon = actual->icon();
                    row.customize = [icon](TableViewCell& cell) { cell.imageView().setImage(icon); };
                } else {
                    row.textColor = cr::gray();
                    row.accessory = row.editingAccessory = AccessoryType::None;
                }
                break;
            }
            case kParmLink:
            case kParmIllustration:
            case kParmTint: {
                const int32_t auxKind = kind == kParmLink           ? kivAuxPageDelegate::kParmLink
                                        : kind == kParmIllustration ? kivAuxPageDelegate::kParmIllustration
                                                                    : kivAuxPageDelegate::kParmTint;
                row = kivAuxPageDelegate::parmValueRow(*obj, auxKind, mayEdit);
                // The helper marks a value that is set with the Delete style, and that mark is
                // read back here. If the helper's styles changed, set values would be offered as
                // ones to insert. The location rows further down are read in the same way.
                present = row.editingStyle == CellEditingStyle::Delete;
                // The row follows the image's height within 44 and 150: an image 30 high gets 44,
                // one of 100 keeps 100, and one of 600 gets 150.
                if (kind == kParmIllustration && obj->image())
                    row.height = std::clamp(obj->image()->size().height, cr::kIllustrationMin, cr::kIllustrationMax);
                // The replacement has to come after present is read, because colorRow sets no
                // editing style of its own and the mark would be lost.
                if (kind == kParmTint && present) row = colorRow(obj, "KivCardParmTintCell");
                break;
            }
            case kParmSource:
            case kParmDestination: {
                // The helper receives the card as a weak delegate, so a row or cell that is kept
                // somewhere does not keep the card alive.
                auto self = std::static_pointer_cast<kivCardRootController>(shared_from_this());
                row = kivAuxPageDelegate::locationRow(*obj, kind == kParmDestination, mayEdit, isEditing(),
                                                      std::weak_ptr<kivLocationCellDelegate>(
                                                          std::static_pointer_cast<kivLocationCellDelegate>(self)));
                row.reuseIdentifier = "KivCardParmLocCell";
                row.style = CellStyle::Subtitle;
                present = row.editingStyle == CellEditingStyle::Delete;
                break;
            }
            default: break;
        }
        row.canEdit = true;
        // This comes after the switch and overrides the styles the helpers put in. A set value can
        // be deleted and an unset one inserted, while the spacer and the actual calendar hold
        // nothing of this object's own to edit.
        if (kind == kParmSpacer || kind == kParmActualCalendar) row.editingStyle = CellEditingStyle::None;
        else row.editingStyle = present ? CellEditingStyle::Delete : CellEditingStyle::Insert;
        row.commit = [this, kind, r](CellEditingStyle style) { commitParm(style, kind, r); };
        s.rows.push_back(std::move(row));
    }
}

// ---- sections 8 and 9: inputs and outputs ----

void kivCardRootController::linkRows(const std::shared_ptr<kivObject>& obj, bool inputs, InspectorSection& s) {
    const bool mayEdit = isCanEdit();
    const bool editing = isEditing();
    const auto links = inputs ? obj->inputsFull() : obj->outputsFull();
    for (std::size_t i = 0; i < links.size(); ++i) {
        auto link = links[i];
        InspectorRow row = kivLinksPageDelegate::linkRow(*link, inputs, mayEdit);
        row.reuseIdentifier = cr::kPortCell;
        row.canEdit = mayEdit && editing;
        row.editingStyle = CellEditingStyle::Delete;
        const long r = static_cast<long>(i);
        // The number is the link's index in the list as it was at build time, so it fits as long
        // as the list has not changed since. commitEditingStyle keeps that gap short by building
        // the model right before it runs the callback.
        row.commit = [this, inputs, r](CellEditingStyle style) { commitLink(style, inputs, r); };
        row.select = [this, link] {
            // The tap tests the lock again instead of relying on the state at build time, and a
            // link of the description class does not open a port card.
            if (!isCanEdit() || link->linkClass() == LinkClassDescription) return;
            push(std::make_shared<kivCardPortController>(link, kivDelegate_));
        };
        s.rows.push_back(std::move(row));
    }
    const bool addRowShown = isListEditMode() && mayEdit;
    // The closing row has two uses: as the add row in list editing and as None when there are no
    // links. During a swipe on an existing link it stays away, so the number of rows does not
    // change under the swipe.
    if (!addRowShown && !links.empty()) return;
    InspectorRow last;
    last.reuseIdentifier = cr::kPortCell;
    last.style = CellStyle::Subtitle;
    last.selectionStyle = CellSelectionStyle::None;
    last.height = cr::kRowHeight;
    last.canEdit = mayEdit && editing;
    if (editing && mayEdit) {
        last.text = platform::localized(inputs ? "Add new input" : "Add new output");
        last.textColor = cr::darkText();
        last.accessory = last.editingAccessory = AccessoryType::DisclosureIndicator;
        last.editingStyle = addRowShown ? CellEditingStyle::Insert : CellEditingStyle::None;
    } else {
        last.text = platform::localized("None");
        last.textColor = cr::lightGray();
    }
    // The number equals the count of links, one past the last index, so in commitLink it cannot be
    // mistaken for a link.
    const long r = static_cast<long>(links.size());
    last.commit = [this, inputs, r](CellEditingStyle style) { commitLink(style, inputs, r); };
    last.select = [this, inputs] {
        // Outside editing the same row reads None, and this test makes its tap do nothing. The
        // argument is 1 for an input and 0 for an output.
        if (isCanEdit() && isEditing()) addNewLink(inputs ? 1 : 0);
    };
    s.rows.push_back(std::move(last));
}

// ---- section 10 and the flag section ----

void kivCardRootController::scoreRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    InspectorRow row;
    row.reuseIdentifier = "KivCardCompleteBCell";
    row.style = CellStyle::Value2;
    row.selectionStyle = CellSelectionStyle::None;
    row.text = platform::localized("Score");
    row.height = cr::kRowHeight;
    row.accessory = isCanEdit() ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    // A bonus of 80 reads 80% when fixed and, untranslated, Automatic (80%) when not. The
    // translated text is used as a format string, so a translation has to keep the one %i and the
    // doubled percent sign.
    row.detail = obj->isCompleteBonusFixed()
                     ? platform::format("%li%%", static_cast<long>(obj->completeBonus()))
                     : platform::format(platform::localized("Automatic (%i%%)"), static_cast<int>(obj->completeBonus()));
    row.select = [this] {
        if (isCanEdit()) push(std::make_shared<kivCardFixBonusController>(kivDelegate_));
    };
    s.rows.push_back(std::move(row));
}

void kivCardRootController::flagRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    // obj may be null here, since model builds this section even without an object. The Hidden
    // object row is the one that reads it, and it tests first.
    for (int32_t kind : flagSectionRows()) {
        InspectorRow row;
        if (kind == kFlagHidden) {
            // The handler is the one behind Lock changes in the diagram options: isHiddenOrLocked
            // is presented as hidden for an ordinary object and as locked for a diagram.
            row = switchRow("Hidden object", obj && obj->isHiddenOrLocked(), [this](bool on) { lockChanged(on); });
        } else if (kind == kFlagAppearance) {
            row = addRow("Appearance", "appearanceCube.png");
            row.accessory = isCanEdit() ? AccessoryType::DisclosureIndicator : AccessoryType::None;
            row.editingAccessory = AccessoryType::None;
            row.select = [this] {
                if (isCanEdit()) push(std::make_shared<kivCardAppearanceController>(kivDelegate_));
            };
        } else {
            row = addRow("Link to this object");
            row.select = [this] { push(std::make_shared<kivCardkivURLLinkController>(kivDelegate_)); };
        }
        s.rows.push_back(std::move(row));
    }
}

// ---- the table ----

long kivCardRootController::numberOfSections(TableView&) { return flagSection() + 1; }

// A section outside the model counts as empty. This matters when the number of sections drops, say
// from 12 to 9 when the host switches from a task to a comment, and the table still asks with an
// old number.
long kivCardRootController::numberOfRows(TableView&, long section) {
    const auto m = model();
    if (section < 0 || section >= static_cast<long>(m.size())) return 0;
    return static_cast<long>(m[static_cast<std::size_t>(section)].rows.size());
}

std::shared_ptr<TableViewCell> kivCardRootController::cellForRow(TableView& table, const IndexPath& indexPath) {
    // The diagram's current checklist step is the checklist's own row, reporting to the card.
    auto d = std::dynamic_pointer_cast<kivDiagramm>(object());
    // Row 5 is the place diagramOptionRows gives the step, after three switches, the spacer and
    // the checklist row. The two have to be changed together.
    if (d && d->kivType() == ObjectTypeDiagram && indexPath.section == kSectionOptions && indexPath.row == 5 &&
        flagSection() > kSectionOptions) {
        auto cell = kivChecklistStepCell::cellForTable(table);
        cell->setStepDelegate(std::static_pointer_cast<kivChecklistStepDelegate>(
            std::static_pointer_cast<kivCardRootController>(shared_from_this())));
        const double width = table.bounds().width;
        cell->setFrame({0, 0, width, kivChecklistStepCell::cellFullHeightForNumber(checklistSafeNumber(*d), width)});
        cell->layoutIfNeeded();
        cell->setNumber(checklistSafeNumber(*d));
        return cell;
    }
    // The renderer calls back into model(), so the cell is drawn from rows built now and not from
    // those of the last count.
    return renderer_->cellForRow(table, indexPath);
}

// headerFor is asked directly, which saves building the model. The headers in the model come from
// the same method, so both give the same titles.
std::optional<std::string> kivCardRootController::titleForHeader(TableView&, long section) {
    return headerFor(object(), section);
}

// A position outside the model gives no value, as does a row without a height, and the table is
// left to choose.
std::optional<double> kivCardRootController::heightForRow(TableView&, const IndexPath& indexPath) {
    const auto m = model();
    const InspectorRow* row = cr::rowIn(m, indexPath);
    return row ? row->height : std::nullopt;
}

// The answer depends on section and type and does not look at the canEdit flags the builders put
// into the rows, so a section that is to become editable has to be added here as well. Among the
// option rows this is limited to the proxy and the decision.
bool kivCardRootController::canEditRow(TableView&, const IndexPath& indexPath) {
    auto obj = object();
    if (!obj || indexPath.section == flagSection()) return false;
    switch (indexPath.section) {
        case kSectionOptions:
            return obj->kivType() == ObjectTypeProxy || obj->kivType() == ObjectTypeDecisionPoint;
        case kSectionDrillDown:
        case kSectionWork:
        case kSectionMaterial:
        case kSectionParm: return true;
        case kSectionInputs:
        case kSectionOutputs: return isCanEdit() && isEditing();
        default: return false;
    }
}

CellEditingStyle kivCardRootController::editingStyleForRow(TableView&, const IndexPath& indexPath) {
    if (!object() || indexPath.section == flagSection()) return CellEditingStyle::None;
    const auto m = model();
    const InspectorRow* row = cr::rowIn(m, indexPath);
    return row ? row->editingStyle : CellEditingStyle::None;
}

// A position outside the model counts as indented. The option rows of a decision are the ones in
// this card that switch the indent off.
bool kivCardRootController::shouldIndentWhileEditing(TableView&, const IndexPath& indexPath) {
    const auto m = model();
    const InspectorRow* row = cr::rowIn(m, indexPath);
    return row == nullptr || row->indentWhileEditing;
}

bool kivCardRootController::canMoveRow(TableView&, const IndexPath& indexPath) {
    auto obj = object();
    if (!obj) return false;
    // Row 0 holds the number of options and stays where it is; the options below it can be moved.
    if (indexPath.section == kSectionOptions && obj->kivType() == ObjectTypeDecisionPoint && flagSection() > 2)
        return indexPath.row >= 1;
    if (indexPath.section == kSectionDrillDown && indexPath.section != flagSection()) {
        auto folder = versionFolder();
        const long n = folder && folder->versions() ? static_cast<long>(folder->versions()->size()) : 0;
        // This follows the layout made in drillDownRows, where the last version sits at row n.
        // With three versions, rows 0, 2 and 3 can be moved, while the title at row 1 and the add
        // row at 4 cannot.
        return n >= 2 && indexPath.row != 1 && indexPath.row <= n;
    }
    return false;
}

// Marks the editing as that of a single row, which keeps isListEditMode false until
// commitEditingStyle resets the flag.
void kivCardRootController::willBeginEditingRow(TableView&, const IndexPath&) { isRowEditing_ = true; }

void kivCardRootController::commitEditingStyle(TableView&, CellEditingStyle style, const IndexPath& indexPath) {
    const auto m = model();
    const InspectorRow* row = cr::rowIn(m, indexPath);
    // The model is a local copy, so the callback stays alive while it runs, even if it reloads the
    // table and the model is built again meanwhile.
    if (row != nullptr && row->commit) row->commit(style);
    // The flag is reset after the callback and not before it. A reload inside the callback thus
    // still sees a swipe as row editing and does not bring in the add rows of list editing.
    isRowEditing_ = false;
}

void kivCardRootController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    const auto m = model();
    const InspectorRow* row = cr::rowIn(m, indexPath);
    if (indexPath.section == kSectionParm && indexPath.section != flagSection()) {
        // The parameter rows act by kind: the row's own tap is this call.
        auto obj = object();
        // On a card that may not be edited this stops the taps on the parameters, the one on
        // Inspect actual calendar included.
        if (!obj || !isCanEdit()) return;
        switch (parmSectionTypeForRow(indexPath.row)) {
            case kParmExpectedTime: openParameterTime(); break;
            case kParmLateStart: openParameterLateStart(); break;
            case kParmCalendar: openCalendars(); break;
            case kParmActualCalendar: openActualCalendar(); break;
            case kParmLink: openParameterLink(); break;
            case kParmIllustration: openParameterImage(); break;
            case kParmTint: openTintColor(); break;
            case kParmSource: openLocations(false); break;
            case kParmDestination: openLocations(true); break;
            default: break;
        }
        return;
    }
    // The row is null if the model has become shorter than the table's last count; such a tap is
    // dropped, as is one on a row without an action.
    if (row != nullptr && row->select) row->select();
}
