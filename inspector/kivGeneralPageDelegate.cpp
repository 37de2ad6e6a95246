/*
 * Builds the table model of the General page from the inspected object and its state. model()
 * walks the section numbers, sectionTypeFor says which kind each one is, and one row builder per
 * kind fills in the rows. Rows are plain data plus closures; a closure captures this and at most a
 * row or layer number, and looks the object up again when it runs. The text editors, the fever
 * chart and the colour view are kept in members, so a rebuilt model shows the same views. Row
 * numbers handed to the tap and commit methods are positions in the section, so the order in which
 * rows are pushed is part of the contract with those methods.
 */
#include "inspector/DiagramChecklist.h"
#include "inspector/kivGeneralPageDelegate.h"

#include <algorithm>
#include <array>

#include "core/ShownName.h"
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivFolderVersion.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "exchange/kivCloudCoordinator.h"
#include "execution/kivProxy.h"
#include "execution/kivTrigger.h"
#include "inspector/PageInspector.h"
#include "inspector/kivCardChecklistController.h"
#include "inspector/kivCardDecisionStepController.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivCardFixBonusController.h"
#include "inspector/kivCardListOrderController.h"
#include "inspector/kivCardTriggerController.h"
#include "inspector/kivCardTypeController.h"
#include "inspector/kivCardVersionController.h"
#include "inspector/kivCloudModeController.h"
#include "objects/kivComment.h"
#include "objects/kivFolder.h"
#include "objects/kivGroup.h"
#include "objects/screens/kivCardColorController.h"
#include "objects/screens/kivColorSampleLayer.h"
#include "objects/screens/kivColorSelectionController.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Label.h"
#include "scheduling/analysis/kivFeverChart.h"
#include "scheduling/kivTimeBuffer.h"
#include "scheduling/screens/kivFeverChartView.h"

using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::CellSelectionStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::RowAnimation;
using platform::ui::TableView;

namespace general_page {

constexpr const char* kDrillDownImage = "dveDrillDown.png";
constexpr const char* kSwitchCell = "CellIdentifierTC0R";
constexpr const char* kLabelSwitchCell = "CellIdentifierTC0RD";
constexpr const char* kSeparatorCell = "CellIdentifierSeparator";
constexpr const char* kOptionCell = "KivCardDecisionOptionCell";
constexpr const char* kPortCell = "KivCardPortCell";
constexpr const char* kVersionCell = "KivCardFolderVersionCell";
constexpr int32_t kTransformProbe = 200;  // a type the object may turn into, for the type row
constexpr double kGroupLayoutHeight = 73;
constexpr double kFeverChartHeight = 250;
constexpr int kSwatchTag = 34;
constexpr int kColorNameTag = 35;
constexpr std::size_t kLongLabel = 33;  // a diagram switch label this long wraps in a smaller font
// The option slots of a decision, A to D.
constexpr long kSlots = 4;

platform::gfx::Color lightGrey() { return platform::gfx::Color::white(2.0 / 3.0); }
platform::gfx::Color darkText() { return platform::gfx::Color::white(0.2); }

}  // namespace general_page

namespace gp = general_page;

kivGeneralPageDelegate::kivGeneralPageDelegate(std::weak_ptr<PageInspector> inspector)
    : kivInspectorPageDelegate(std::move(inspector)) {}

kivGeneralPageDelegate::~kivGeneralPageDelegate() = default;

// ---- layout ----

bool kivGeneralPageDelegate::mayEdit() { return isCanEdit() && object() != nullptr; }

// Finds the folder whose versions the page lists: the object itself when it is a folder, or the
// parent of a diagram when that parent is a folder. Null has a meaning for drillDownRows: the
// object then has a plain drill-down diagram and no version list.
std::shared_ptr<kivFolder> kivGeneralPageDelegate::versionFolder() {
    auto obj = object();
    if (!obj) return nullptr;
    if (obj->kivType() == ObjectTypeFolder) return std::dynamic_pointer_cast<kivFolder>(obj);
    if (obj->kivType() == ObjectTypeDiagram) {
        auto parent = obj->parent();
        if (parent && parent->kivType() == ObjectTypeFolder) return std::dynamic_pointer_cast<kivFolder>(parent);
    }
    return nullptr;
}

// A diagram shows its own layers, while any other object shows the layers of the diagram it lies
// on. The result is null when there is no object or the object lies on no diagram.
std::shared_ptr<kivDiagramm> kivGeneralPageDelegate::layerDiagramm(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return nullptr;
    if (obj->kivType() == ObjectTypeDiagram) return std::dynamic_pointer_cast<kivDiagramm>(obj);
    return obj->diagramm();
}

// Decides which optional sections exist. sectionTypeFor and sectionOfType both rely on it, so its
// answer must not change between building a model and using its section numbers. The object must
// not be null.
bool kivGeneralPageDelegate::hasSection(const std::shared_ptr<kivObject>& obj, int32_t kind) {
    const int32_t type = obj->kivType();
    switch (kind) {
        case SectionTypeOptions:
            return type == ObjectTypeDiagram || type == ObjectTypeDecisionPoint || type == ObjectTypeTimeBuffer ||
                   type == ObjectTypeGroup || type == ObjectTypeTrigger || type == ObjectTypeProxy ||
                   type == ObjectTypeFolder || type == ObjectTypeComment;
        case SectionDrillDown: {
            if (type == ObjectTypeDiagram) {
                // A diagram gets this section only through its folder: when the folder already has
                // versions, or while editing, so that a first version can be added.
                auto folder = versionFolder();
                return folder && (folder->isHaveVersions() || isEditing());
            }
            return kivObject::kivTypeCanDrillDown(type);
        }
        case SectionScore: return type != ObjectTypeDiagram && type != ObjectTypeGroup && type != ObjectTypeComment;
        case SectionLayers: {
            auto d = layerDiagramm(obj);
            // Tests whether a layer list is present, not whether it has entries, so an empty list
            // still gives a section with a header and no rows.
            return d && d->kivLayers().has_value();
        }
        default: return false;
    }
}

// Maps a section number to its kind by counting the optional sections that are present. b starts
// at 1, the number of the last fixed section. For a diagram with versions but no layers,
// drill-down makes b 2, layers are skipped, options make b 3 and score does not apply to diagrams,
// so section 4 gives SectionNone and ends the page.
int32_t kivGeneralPageDelegate::sectionTypeFor(long section) {
    auto obj = object();
    if (!obj) return SectionNone;
    if (section == 0) return SectionTypeAndNumber;
    if (section == 1) return SectionNameAndDescription;
    long b = 1;
    for (int32_t kind : {SectionDrillDown, SectionLayers, SectionTypeOptions, SectionScore}) {
        if (!hasSection(obj, kind)) continue;
        if (++b == section) return kind;
    }
    return SectionNone;
}

// The inverse of sectionTypeFor; its kind list must keep the same order, or taps and reloads would
// reach the wrong section. A kind that is not present gives 0, which is also the number of the
// type and number section, so a caller that is not sure of the kind needs hasSection first.
long kivGeneralPageDelegate::sectionOfType(int32_t kind) {
    auto obj = object();
    if (!obj) return 0;
    if (kind == SectionTypeAndNumber) return 0;
    if (kind == SectionNameAndDescription) return 1;
    long b = 1;
    for (int32_t k : {SectionDrillDown, SectionLayers, SectionTypeOptions, SectionScore}) {
        if (!hasSection(obj, k)) continue;
        ++b;
        if (k == kind) return b;
    }
    return 0;
}

// Estimates the line count without measuring the text: 14 points for each byte of the name, 12 for
// each byte of the description, divided by the view width less 20. A 60-byte name at width 400
// gives 840 / 380 + 1 = 3.2, so 3 lines; an empty one gives 1. Bytes are counted, not letters, so
// text with multi-byte characters is given more lines than the same number of plain letters.
long kivGeneralPageDelegate::numberOfLinesFor(int32_t which) {
    auto obj = object();
    if (!obj) return 1;
    double c = 0;
    if (which == kNameLines) c = static_cast<double>(obj->name().value_or("").size()) * 14;
    else if (which == kDescriptionLines) c = static_cast<double>(obj->description().value_or("").size()) * 12;
    else return 2;
    double w = 400;
    if (auto i = inspector()) w = i->view()->bounds().width;
    // The card is always wider than the insets; a narrower view counts as one line per 1 point.
    const double room = std::max(1.0, w - 20);
    return static_cast<long>(c / room + 1);
}

InspectorPageModel kivGeneralPageDelegate::model() {
    auto obj = object();
    // Without an object the walk below would stop at section 0, since sectionTypeFor then gives
    // SectionNone for every number, so the page is made here instead.
    if (!obj) return InspectorPageModel(5);
    InspectorPageModel m;
    // The loop has no bound of its own and relies on sectionTypeFor giving SectionNone after the
    // last section. With two fixed and four optional kinds it ends after six sections at the
    // latest.
    for (long section = 0;; ++section) {
        const int32_t kind = sectionTypeFor(section);
        if (kind == SectionNone) break;
        InspectorSection s;
        switch (kind) {
            case SectionTypeAndNumber: typeAndNumberRows(obj, s); break;
            case SectionNameAndDescription: nameRows(obj, s); break;
            case SectionTypeOptions: optionRows(obj, s); break;
            case SectionDrillDown: drillDownRows(obj, s); break;
            case SectionScore: scoreRows(obj, s); break;
            case SectionLayers: layerRows(obj, s); break;
            default: break;
        }
        m.push_back(std::move(s));
    }
    return m;
}

// ---- cells ----

InspectorRow kivGeneralPageDelegate::switchRow(const std::string& text, bool on, std::function<void(bool)> changed) {
    // The text is a localization key, not the shown words. The switch is always displayed but can
    // be operated only when the page may be edited, so callers need not hide it for read-only
    // objects.
    InspectorRow row;
    row.reuseIdentifier = gp::kSwitchCell;
    row.style = CellStyle::Default;
    row.selectionStyle = CellSelectionStyle::None;
    row.text = platform::localized(text);
    row.bold = true;
    row.fontSize = 17;
    row.height = kRowHeight;
    row.toggle = InspectorSwitch{on, isCanEdit(), std::move(changed)};
    return row;
}

InspectorRow kivGeneralPageDelegate::separatorRow() {
    InspectorRow row;
    row.reuseIdentifier = gp::kSeparatorCell;
    row.style = CellStyle::Default;
    row.selectionStyle = CellSelectionStyle::None;
    row.height = kSeparatorHeight;
    return row;
}

void kivGeneralPageDelegate::typeAndNumberRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    typeAndNumberRowsFor(
        obj, isEditing(),
        [this] {
            // The object is fetched at the tap rather than captured, so the row acts on what is
            // inspected at that moment. mayEdit() has to be tested first: it is what rules out a
            // null o before typeCanTransform is called on it.
            auto o = object();
            if (mayEdit() && isEditing() && o->typeCanTransform(gp::kTransformProbe))
                push(std::make_shared<kivCardTypeController>(kivDelegate()));
        },
        [this] {
            if (mayEdit() && isEditing()) push(std::make_shared<kivCardListOrderController>(kivDelegate()));
        },
        s);
}

// Builds the two rows purely from its arguments: the object, the editing state and the two tap
// actions come from the caller. The tests here only decide how the rows look; the caller's actions
// must check for themselves whether a tap may do anything.
void kivGeneralPageDelegate::typeAndNumberRowsFor(const std::shared_ptr<kivObject>& obj, bool editing,
                                                  std::function<void()> selectType,
                                                  std::function<void()> selectNumber, InspectorSection& s) {
    InspectorRow type;
    type.reuseIdentifier = "KivCardTypeCell";
    type.style = CellStyle::Subtitle;
    type.text = kivObject::kivTypeDescription(obj->kivType());
    type.detail = kivObject::kivTypeDescription(obj->kivType(), true);
    type.height = kTypeRowHeight;
    type.editingAccessory = AccessoryType::DisclosureIndicator;
    const bool transforms = editing && obj->typeCanTransform(gp::kTransformProbe);
    type.selectionStyle = transforms ? CellSelectionStyle::Blue : CellSelectionStyle::None;
    type.accessory = transforms ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    type.select = std::move(selectType);
    s.rows.push_back(std::move(type));

    InspectorRow number;
    number.reuseIdentifier = "KivCardNumbCell";
    number.style = CellStyle::Value2;
    number.text = platform::localized("Number");
    number.height = kRowHeight;
    std::string prefix;
    // A diagram numbers itself under its own parent; other objects under their diagram's.
    auto d = obj->kivType() == ObjectTypeDiagram ? std::dynamic_pointer_cast<kivDiagramm>(obj) : obj->diagramm();
    // The prefix is the parent's own number followed by a dot, shown in grey before the bold
    // number. With a parent numbered 2.1 and a list order of 3 the row reads 2.1.3. Without a
    // diagram or a parent the prefix stays empty and the number stands alone.
    if (d)
        if (auto parent = d->parent()) prefix = platform::format("%s.", parent->WBSWithRoot(nullptr).c_str());
    // A list order of 0 counts as not numbered and shows as "#". The cast matches the %li format,
    // which expects a long whatever integer type listOrder() returns.
    const std::string value = obj->listOrder() == 0 ? "#" : platform::format("%li", static_cast<long>(obj->listOrder()));
    platform::gfx::AttributedText detail;
    detail.runs.push_back({prefix, platform::gfx::Font::systemFont(15), gp::lightGrey()});
    detail.runs.push_back({value, platform::gfx::Font::boldSystemFont(15), platform::gfx::Color::black()});
    number.attributedDetail = detail;
    number.selectionStyle = editing ? CellSelectionStyle::Blue : CellSelectionStyle::None;
    number.accessory = editing ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    number.editingAccessory = AccessoryType::DisclosureIndicator;
    number.select = std::move(selectNumber);
    s.rows.push_back(std::move(number));
}

std::shared_ptr<platform::ui::TextView> kivGeneralPageDelegate::makeEditor(const std::shared_ptr<kivObject>& obj,
                                                                           bool name) {
    auto view = std::make_shared<platform::ui::TextView>();
    view->setBackgroundColor(platform::gfx::Color::clear());
    // The delegate is handed over as a weak pointer because the page itself keeps the editors in
    // nameEdit_ and descEdit_; a strong one would make a cycle. shared_from_this also requires
    // that the page is already owned by a shared pointer, so this cannot run from the constructor.
    view->setTextDelegate(std::weak_ptr<platform::ui::TextViewDelegate>(shared_from_this()));
    view->setText(name ? obj->name().value_or("") : obj->description().value_or(""));
    view->setFont(name ? platform::gfx::Font::boldSystemFont(17) : platform::gfx::Font::systemFont(15));
    return view;
}

void kivGeneralPageDelegate::nameRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    s.header = platform::localized("Name & Description");
    const bool editing = isEditing();
    const double nameLines = static_cast<double>(numberOfLinesFor(kNameLines));
    const double descLines = static_cast<double>(numberOfLinesFor(kDescriptionLines));
    InspectorRow name;
    name.style = CellStyle::Default;
    name.selectionStyle = CellSelectionStyle::None;
    // The copy is taken while name holds only the shared style and selection settings. Anything
    // set on name after this point has to be set on desc as well if both should have it.
    InspectorRow desc = name;
    if (editing) {
        // An editor is made only once per editing session and then reused, so rebuilding the model
        // does not throw away text the user is typing. The old value is stored at the same moment,
        // before any typing, and so stays the value from the start of editing. The description
        // below follows the same rule.
        if (!nameEdit_) {
            nameEdit_ = makeEditor(obj, true);
            nameBefore_ = obj->name();
        }
        if (!descEdit_) {
            descEdit_ = makeEditor(obj, false);
            descBefore_ = obj->description();
        }
        name.reuseIdentifier = "KivCardLabelEditCell0";
        name.editor = nameEdit_;
        name.editorInsetY = 5;
        // The estimated text height plus 40 points of room to type, limited by kEditingMaxHeight.
        // Three lines give 14 + 60 + 40 = 114 when the limit allows it. The description counts 16
        // points a line and 70 of extra room.
        name.height = std::min(kEditingMaxHeight, 14 + 20 * nameLines + 40);
        desc.reuseIdentifier = "KivCardLabelEditCell1";
        desc.editor = descEdit_;
        desc.editorInsetY = 4;
        desc.height = std::min(kEditingMaxHeight, 14 + 16 * descLines + 70);
    } else {
        nameRowsForViewing(obj, name, desc, nameLines, descLines);
    }
    s.rows.push_back(std::move(name));
    s.rows.push_back(std::move(desc));
}

// Fills both rows for reading. A missing text is replaced by a grey placeholder, while a text that
// is present but empty is shown as it is, without one. Heights use the same line estimate as the
// editors but without the extra room and without a limit, so a long description makes a tall row.
void kivGeneralPageDelegate::nameRowsForViewing(const std::shared_ptr<kivObject>& obj, InspectorRow& name,
                                                InspectorRow& desc, double nameLines, double descLines) {
    name.reuseIdentifier = desc.reuseIdentifier = "KivCardLabelCell";
    if (obj->name()) {
        name.text = *obj->name();
        name.bold = true;
        name.fontSize = 18;
        name.lines = static_cast<int>(nameLines);
    } else {
        name.text = platform::localized("Name");
        name.textColor = gp::lightGrey();
    }
    if (auto d = obj->description()) {
        desc.text = *d;
        desc.fontSize = 15;
        desc.lines = static_cast<int>(descLines);
    } else {
        desc.text = platform::localized("Description");
        desc.textColor = gp::lightGrey();
    }
    name.height = 14 + 20 * nameLines;
    desc.height = 14 + 16 * descLines;
}

void kivGeneralPageDelegate::scoreRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    s.header = platform::localized("Diagram score percent");
    InspectorRow row;
    row.reuseIdentifier = "KivCardCompleteBCell";
    row.style = CellStyle::Value2;
    row.text = platform::localized("Score");
    row.height = kRowHeight;
    row.accessory = isCanEdit() ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    // A fixed score shows as the bare percentage, for example 40%, and a computed one as
    // "Automatic (40%)". The second format goes through localization with its %i inside, so a
    // translation must keep that placeholder and the doubled percent sign.
    row.detail = obj->isCompleteBonusFixed()
                     ? platform::format("%li%%", static_cast<long>(obj->completeBonus()))
                     : platform::format(platform::localized("Automatic (%i%%)"), static_cast<int>(obj->completeBonus()));
    // The accessory only hints that the row can be opened; the tap is not blocked by it, so the
    // right to edit is checked here again.
    row.select = [this] {
        if (mayEdit()) push(std::make_shared<kivCardFixBonusController>(kivDelegate()));
    };
    s.rows.push_back(std::move(row));
}

// Lists the layers of layerDiagramm, one row per layer in list order. The row position is also the
// layer index that tapLayer receives.
void kivGeneralPageDelegate::layerRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    s.header = platform::localized("Diagram layers");
    auto d = layerDiagramm(obj);
    if (!d || !d->kivLayers()) return;
    const auto& layers = *d->kivLayers();
    const bool isDiagram = obj->kivType() == ObjectTypeDiagram;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const auto index = static_cast<int64_t>(i);
        InspectorRow row;
        row.reuseIdentifier = "KivCardLayerCell";
        row.style = CellStyle::Default;
        row.selectionStyle = CellSelectionStyle::None;
        row.height = kRowHeight;
        // A null entry still gets a row, with empty text, because skipping it would shift the row
        // positions of all later layers away from their indexes.
        row.text = layers[i] ? layers[i]->safeName() : std::string();
        row.textColor = gp::darkText();
        // The picture shows where the layer lies relative to the active one. With layer 1 active
        // out of three, layer 0 gets the up picture, 1 the active one and 2 the down picture.
        row.image = index == d->activeLayer() ? "dveLayerActive.png"
                    : index < d->activeLayer() ? "dveLayerUp.png"
                                               : "dveLayerDown.png";
        // Membership makes sense only for objects lying on the diagram, not for the diagram
        // itself. The checkmark means the object is in the layer. Grey text means that state
        // cannot be switched: an object in the layer cannot be excluded, or one outside it cannot
        // be included.
        if (!isDiagram) {
            const bool in = obj->isInLayer(index);
            if (in) row.accessory = AccessoryType::Checkmark;
            if (in ? !d->canExcludeObject(obj, index) : !d->canIncludeObject(obj, index)) row.textColor = gp::lightGrey();
        }
        row.select = [this, index] { tapLayer(index); };
        s.rows.push_back(std::move(row));
    }
}

// Chooses between two layouts. A folder that has a drill-down diagram, whether inspected itself or
// as the parent of the inspected diagram, gets the version list; everything else gets one row to
// open or add the drill-down, followed by the thumbnail switch when there is one.
void kivGeneralPageDelegate::drillDownRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    auto folder = versionFolder();
    const bool typeDrills = kivObject::kivTypeCanDrillDown(obj->kivType());
    s.header = folder && obj->kivType() == ObjectTypeDiagram ? platform::localized("Diagram versions")
               : typeDrills                                   ? platform::localized("Drill down diagram")
                                                              : std::optional<std::string>{};
    if (folder && folder->haveDrillDown()) {
        versionRows(obj, folder, s);
        return;
    }
    // When a folder was found, the object's own drill-down is deliberately not consulted: the
    // folder had none, or the version list would have been built above. The row then offers to add
    // one.
    const bool hasDrillDown = !folder && obj->haveDrillDown();
    InspectorRow row;
    row.reuseIdentifier = "KivCardDrilldownCell";
    row.style = CellStyle::Default;
    row.selectionStyle = CellSelectionStyle::None;
    row.image = gp::kDrillDownImage;
    row.height = kRowHeight;
    row.canEdit = true;
    if (hasDrillDown) {
        auto d = obj->drillDown();
        row.text = d ? d->name().value_or("") : std::string();
        row.accessory = row.editingAccessory = AccessoryType::DisclosureIndicator;
        row.editingStyle = CellEditingStyle::Delete;
    } else if ((typeDrills || folder) && isCanEdit()) {
        row.text = platform::localized("Add drill down diagram");
        row.accessory = row.editingAccessory = AccessoryType::DisclosureIndicator;
        row.editingStyle = CellEditingStyle::Insert;
    } else {
        row.text = platform::localized("Not avaible");
        row.editingStyle = CellEditingStyle::Insert;
    }
    row.select = [this] { tapDrillDown(0); };
    row.commit = [this](CellEditingStyle style) { commitDrillDown(style, 0); };
    s.rows.push_back(std::move(row));
    // The thumbnail switch needs a diagram to show, so the separator and the switch follow only an
    // existing drill-down.
    if (!hasDrillDown) return;
    auto sep = separatorRow();
    sep.canEdit = true;
    s.rows.push_back(std::move(sep));
    auto thumb = switchRow("Show thumbnail", obj->isPreview(), [this](bool on) { setThumbnail(on); });
    thumb.canEdit = true;
    s.rows.push_back(std::move(thumb));
}

// Lays out the version list by row number: the first version in row 0, the "Versions" title in row
// 1, the other versions from row 2, then the add row while editing, and finally the separator and
// thumbnail switch for a folder. An inspected diagram gets neither of those last two. A folder
// without a version list shows its drill-down diagram in row 0, and a diagram in that case has the
// add row alone.
void kivGeneralPageDelegate::versionRows(const std::shared_ptr<kivObject>& obj, const std::shared_ptr<kivFolder>& folder,
                                         InspectorSection& s) {
    const bool isDiagram = obj->kivType() == ObjectTypeDiagram;
    const auto& versions = folder->versions();
    const bool hasList = versions.has_value();
    const long n = hasList ? static_cast<long>(versions->size()) : 0;
    const long e = isEditing() ? 1 : 0;
    // With two versions while editing, a folder has 2 + 1 + 3 = 6 rows: version, title, version,
    // add, separator, switch. An inspected diagram has 2 + 1 + 1 = 4, ending at the add row.
    const long count = hasList ? n + e + (isDiagram ? 1 : 3) : (isDiagram ? 1 : 3 + 2 * e);
    // For the same folder this gives 1 + 2 + 1 = 4, the row after the add row. With no list and
    // not editing it gives 0 + 1 + 0 = 1, directly under the drill-down row. For a diagram the
    // result is never below count, so no separator appears.
    const long separator = (hasList ? 1 : e) + (hasList ? n : 1) + e;
    auto drillName = [&folder] {
        auto d = folder->drillDown();
        return d ? d->name().value_or("") : std::string();
    };
    for (long r = 0; r < count; ++r) {
        InspectorRow row;
        row.canEdit = true;
        // This test has to come before the one for row 1: a folder without a version list, viewed
        // and not edited, has its separator in row 1 and no title.
        if (r == separator) {
            row = separatorRow();
            // The assignment replaced the whole row, including the flag set above, so the flag is
            // set again.
            row.canEdit = true;
        } else if (r == separator + 1) {
            row = switchRow("Show thumbnail", obj->isPreview(), [this](bool on) { setThumbnail(on); });
            row.canEdit = true;
        } else if (r == 1) {
            row.reuseIdentifier = "KivCardFolderVersionTitleCell";
            row.style = CellStyle::Subtitle;
            row.selectionStyle = CellSelectionStyle::None;
            row.text = platform::localized("Versions");
            row.fontSize = 13;
            row.textColor = platform::gfx::Color::white(0.5);
            row.height = kVersionsTitleHeight;
        } else {
            row.reuseIdentifier = gp::kVersionCell;
            row.style = CellStyle::Subtitle;
            row.image = gp::kDrillDownImage;
            row.height = kRowHeight;
            // The title takes row 1, so version i sits in row i + 1 from the second version on,
            // while the first stays in row 0. Row 3 is therefore version 2; when that index
            // reaches n, the row is the add row.
            const long index = r == 0 ? 0 : r - 1;
            if (r == 0 && !hasList) {
                if (isDiagram) {
                    row.text = platform::localized("Add folder version");
                    row.editingStyle = CellEditingStyle::Insert;
                } else {
                    row.text = drillName();
                    row.accessory = row.editingAccessory = AccessoryType::DisclosureIndicator;
                }
            } else if (hasList && index < n) {
                const auto& v = (*versions)[static_cast<std::size_t>(index)];
                // A version with no name, or an empty one, borrows the name of the folder's
                // drill-down diagram, so that the row is not blank.
                row.text = v->name() && !v->name()->empty() ? *v->name() : drillName();
                const auto date = v->versionDate();
                row.detail = date ? kivObject::dateString(date, false).value_or("")
                                  : platform::localized("Original version");
                // The version whose diagram is being inspected is ticked and cannot be deleted
                // from its own page. The others get a detail button and may be deleted.
                const bool inspected = v->linkID() == obj->kivID();
                row.accessory = row.editingAccessory =
                    inspected ? AccessoryType::Checkmark : AccessoryType::DetailDisclosureButton;
                row.editingStyle = inspected ? CellEditingStyle::None : CellEditingStyle::Delete;
                // Moving needs at least two versions, as a single one has nowhere to go.
                row.canMove = n >= 2;
                row.accessoryTap = [this, r] { versionDetail(r); };
            } else {
                row.text = platform::localized("Add folder version");
                row.editingStyle = CellEditingStyle::Insert;
            }
            row.commit = [this, r](CellEditingStyle style) { commitDrillDown(style, r); };
        }
        // Set for each row, the title and separator included. tapVersion, versionDetail and
        // commitDrillDown receive the table row and not the version index, so they must apply the
        // same mapping as the layout above.
        row.select = [this, r] { tapVersion(r); };
        s.rows.push_back(std::move(row));
    }
}

void kivGeneralPageDelegate::optionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    switch (obj->kivType()) {
        case ObjectTypeDecisionPoint: decisionRows(obj, s); break;
        case ObjectTypeTrigger: triggerRows(obj, s); break;
        case ObjectTypeFolder: folderRows(obj, s); break;
        case ObjectTypeDiagram: diagramRows(obj, s); break;
        case ObjectTypeGroup: groupRows(obj, s); break;
        case ObjectTypeComment: commentRows(obj, s); break;
        case ObjectTypeProxy: {
            s.header = platform::localized("Proxy options");
            auto proxy = std::dynamic_pointer_cast<kivProxy>(obj);
            // A failed cast and a proxy without a master are treated alike: the row then invites
            // the user to choose an object, and its editing style turns from delete to insert.
            auto master = proxy ? proxy->master() : nullptr;
            InspectorRow row;
            row.reuseIdentifier = "KivCardProxyCell";
            row.style = CellStyle::Subtitle;
            row.selectionStyle = CellSelectionStyle::None;
            row.image = "dveGoTo.png";
            row.height = kRowHeight;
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
            // Inserting does the same as tapping the row, while deleting clears the master without
            // opening anything.
            row.commit = [this](CellEditingStyle style) {
                if (style == CellEditingStyle::Delete) deleteProxyMaster();
                else if (style == CellEditingStyle::Insert) tapOption(0);
            };
            row.select = [this] { tapOption(0); };
            s.rows.push_back(std::move(row));
            break;
        }
        case ObjectTypeTimeBuffer: {
            auto buffer = std::dynamic_pointer_cast<kivTimeBuffer>(obj);
            // Without data the section stays empty but still keeps its place, because hasSection
            // counts it for every time buffer; the section numbers therefore do not depend on the
            // data.
            if (!buffer || !buffer->isHaveFeverDataToDraw()) break;
            InspectorRow row;
            row.reuseIdentifier = "KivCardFChart";
            row.style = CellStyle::Default;
            row.selectionStyle = CellSelectionStyle::None;
            row.height = gp::kFeverChartHeight;
            // The buffer's fever chart, drawn afresh from the buffer on every use.
            if (!feverChartView_) {
                feverChartView_ = std::make_shared<kivFeverChartView>();
                feverChartView_->setFeverChart(std::make_shared<kivFeverChart>());
            }
            // The chart object outlives a single model, so it is emptied before the buffer is
            // added; otherwise the buffer from an earlier build would remain in it.
            feverChartView_->feverChart()->clear();
            feverChartView_->feverChart()->addBuffer(buffer, 0);
            feverChartView_->setNeedsDisplay();
            row.editor = feverChartView_;
            row.editorInsetX = 5;
            row.editorInsetY = 6;
            s.rows.push_back(std::move(row));
            break;
        }
        default: break;
    }
}

void kivGeneralPageDelegate::decisionRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    s.header = platform::localized("Decision options");
    // For a decision, altCount() is the number of options. Row 0 shows it and the options follow
    // from row 1, which is why r starts at 1 and the label and text are read at r - 1. Three
    // options give rows 1 to 3, labelled A to C; a count above four still shows only four.
    const long options = static_cast<long>(obj->altCount());
    InspectorRow count;
    count.reuseIdentifier = "KivCardDecisionCountCell";
    count.style = CellStyle::Value1;
    count.selectionStyle = CellSelectionStyle::None;
    count.text = platform::localized("Number of options");
    count.detail = platform::format("%li", options);
    count.accessory = isCanEdit() ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    count.height = kRowHeight;
    count.canEdit = true;
    count.select = [this] { tapOption(0); };
    s.rows.push_back(std::move(count));
    const auto slots = optionTexts(*obj);
    static constexpr std::array<const char*, gp::kSlots> kLabels{"A:", "B:", "C:", "D:"};
    for (long r = 1; r <= std::min(options, gp::kSlots); ++r) {
        InspectorRow row;
        row.reuseIdentifier = gp::kOptionCell;
        row.style = CellStyle::Value2;
        row.selectionStyle = CellSelectionStyle::None;
        row.indentWhileEditing = false;
        row.text = kLabels[static_cast<std::size_t>(r - 1)];
        row.detail = slots[static_cast<std::size_t>(r - 1)];
        row.height = kRowHeight;
        row.canEdit = true;
        // Deleting is offered only above two options, so a decision cannot be brought below two
        // from here.
        row.editingStyle = options > 2 ? CellEditingStyle::Delete : CellEditingStyle::None;
        row.canMove = true;
        row.commit = [this, r](CellEditingStyle style) {
            if (style == CellEditingStyle::Delete) deleteDecisionOption(r);
        };
        row.select = [this, r] { tapOption(r); };
        s.rows.push_back(std::move(row));
    }
}

void kivGeneralPageDelegate::triggerRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    s.header = platform::localized("Trigger options");
    auto trigger = std::dynamic_pointer_cast<kivTrigger>(obj);
    // For a trigger, altCount() holds the trigger type rather than a count. It decides whether a
    // second row follows; none and manual have nothing further to set.
    const int64_t kind = static_cast<int64_t>(obj->altCount());
    InspectorRow type;
    type.reuseIdentifier = gp::kOptionCell;
    type.style = CellStyle::Value2;
    type.selectionStyle = CellSelectionStyle::None;
    type.text = platform::localized("Type:");
    type.detail = trigger ? trigger->typeDescription() : std::string();
    type.accessory = isCanEdit() ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    type.height = kRowHeight;
    type.select = [this] { tapOption(0); };
    s.rows.push_back(type);
    if (kind == TriggerTypeNone || kind == TriggerTypeManual) return;
    InspectorRow row;
    row.reuseIdentifier = gp::kOptionCell;
    row.style = CellStyle::Value2;
    row.selectionStyle = CellSelectionStyle::None;
    row.height = kRowHeight;
    fillTriggerDetailRow(*obj, trigger.get(), static_cast<uint64_t>(kind), row);
    row.select = [this] { tapOption(1); };
    s.rows.push_back(std::move(row));
}

// Fills the second trigger row from the kind. The caller has already set up a plain label and
// value row, which the delay and date kinds use as it is. A kind not handled here leaves the texts
// empty.
void kivGeneralPageDelegate::fillTriggerDetailRow(kivObject& obj, kivTrigger* trigger, uint64_t kind,
                                                  InspectorRow& row) {
    if (kind == TriggerTypePort && trigger) {
        // The port row has a picture and a different cell style, so it needs a reuse identifier of
        // its own: a pooled cell keeps the style it was created with.
        row.reuseIdentifier = "KivCardTrPort";
        row.style = CellStyle::Default;
        const auto port = static_cast<uint64_t>(trigger->activePort());
        row.text = kivLink::labelForPort(port);
        row.image = kivLink::imageForPort(port);
    } else if (kind == TriggerTypeDelay) {
        row.text = platform::localized("Period:");
        row.detail = obj.objectPeriodString();
    } else if (kind == TriggerTypeDate) {
        row.text = platform::localized("Date:");
        row.detail = kivObject::dateString(obj.objectDate(), false).value_or("");
    }
}

void kivGeneralPageDelegate::folderRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    s.header = platform::localized("Folder options");
    auto folder = std::dynamic_pointer_cast<kivFolder>(obj);
    if (!folder) return;
    InspectorRow move;
    move.reuseIdentifier = gp::kPortCell;
    move.style = CellStyle::Subtitle;
    move.selectionStyle = CellSelectionStyle::None;
    move.text = platform::localized("Move folder to diagram");
    move.accessory = isCanEdit() ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    move.height = kRowHeight;
    move.select = [this] { tapOption(0); };
    s.rows.push_back(std::move(move));

    InspectorRow cloud;
    cloud.reuseIdentifier = "KivCardFolderCloudCell";
    cloud.style = CellStyle::Value2;
    cloud.text = platform::localized("iCloud");
    cloud.height = kRowHeight;
    // Without an active cloud the row stays in place and explains why, so the rows after it keep
    // their positions. Its tap action is attached in both cases, which leaves it to tapOption to
    // deal with an inactive cloud.
    if (kivCloudCoordinator::cloudStatus() != kivCloudCoordinator::StatusActive) {
        cloud.selectionStyle = CellSelectionStyle::None;
        cloud.detail = platform::localized("Share not available");
    } else {
        cloud.selectionStyle = CellSelectionStyle::Blue;
        cloud.accessory = isCanEdit() ? AccessoryType::DisclosureIndicator : AccessoryType::None;
        cloud.detail = kivFolder::folderSyncModeDesc(folder->syncMode());
    }
    cloud.select = [this] { tapOption(1); };
    s.rows.push_back(std::move(cloud));
    s.rows.push_back(switchRow("Use timing", folder->isUseTiming(), [this](bool on) { setFolderUseTiming(on); }));
    if (folder->isShowTiming())
        s.rows.push_back(switchRow("Show timing", true, [this](bool on) { setFolderShowTiming(on); }));
}

void kivGeneralPageDelegate::diagramRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    s.header = platform::localized("Diagram options");
    auto d = std::dynamic_pointer_cast<kivDiagramm>(obj);
    if (!d) return;
    // The names and states here and the actions below are matched by position, so a switch that is
    // added or moved must be changed in both arrays.
    const std::array<std::pair<const char*, bool>, 3> switches{
        {{"Lock changes", d->isHiddenOrLocked()}, {"Sync plan on real", d->isSyncPlan()}, {"Footer", d->isFlagA()}}};
    const std::array<std::function<void(bool)>, 3> actions{[this](bool on) { lockChanged(on); },
                                                           [this](bool on) { syncPlanChanged(on); },
                                                           [this](bool on) { showFooterChanged(on); }};
    for (std::size_t i = 0; i < switches.size(); ++i) {
        auto row = switchRow(switches[i].first, switches[i].second, actions[i]);
        row.reuseIdentifier = gp::kLabelSwitchCell;
        row.shrinks = true;
        // The length tested is that of the localized text in bytes, so the same switch may wrap in
        // one language and stay on one line in another.
        if (row.text.size() >= gp::kLongLabel) {
            row.lines = 0;
            row.fontSize = 14;
        }
        s.rows.push_back(std::move(row));
    }
    s.rows.push_back(separatorRow());
    InspectorRow checklist;
    checklist.reuseIdentifier = gp::kPortCell;
    checklist.style = CellStyle::Default;
    checklist.selectionStyle = CellSelectionStyle::None;
    checklist.text = platform::localized("Checklist");
    checklist.textColor = gp::darkText();
    checklist.accessory = checklist.editingAccessory = AccessoryType::DisclosureIndicator;
    checklist.height = kRowHeight;
    // The 4 is this row's position: three switches take 0 to 2 and the separator 3. Another switch
    // above would shift the row, and this number would have to follow.
    checklist.select = [this] { tapOption(4); };
    s.rows.push_back(std::move(checklist));
    InspectorRow step;
    step.reuseIdentifier = kivChecklistStepCell::kReuseIdentifier;
    step.style = CellStyle::Default;
    step.selectionStyle = CellSelectionStyle::None;
    // The step's text wraps, so its height depends on the width. Before there is a table, 400
    // stands in, the same width that numberOfLinesFor assumes without a view.
    double width = 400;
    if (auto* table = tableView()) width = table->bounds().width;
    step.height = kivChecklistStepCell::cellFullHeightForNumber(checklistSafeNumber(*d), width);
    s.rows.push_back(std::move(step));
}

void kivGeneralPageDelegate::groupRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    s.header = platform::localized("Group options");
    InspectorRow layout;
    // For a group, altCount() is the layout and is used directly as the selected segment: 0 for
    // area, 1 for the horizontal and 2 for the vertical swimlane. The order of the segment titles
    // must therefore match the stored values.
    layout.reuseIdentifier = "KivCardGroupLayoutCell";
    layout.style = CellStyle::Default;
    layout.selectionStyle = CellSelectionStyle::None;
    layout.height = gp::kGroupLayoutHeight;
    layout.segments = InspectorSegments{platform::localized("Group layout"),
                                        {platform::localized("Area"), platform::localized("Swimlane H"),
                                         platform::localized("Swimlane V")},
                                        static_cast<long>(obj->altCount()),
                                        isCanEdit(),
                                        [this](long segment) { groupLayoutChanged(segment); }};
    s.rows.push_back(std::move(layout));

    InspectorRow color;
    color.reuseIdentifier = "CellIdentifierColor";
    color.style = CellStyle::Default;
    color.selectionStyle = CellSelectionStyle::None;
    color.fontSize = 19;
    color.textColor = gp::darkText();
    color.height = kRowHeight;
    color.editingAccessory = AccessoryType::DisclosureIndicator;
    color.accessory = isCanEdit() ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    // The alpha runs from 0 to 1 and is shown as a whole percentage, so 0.5 appears as 50% after
    // the colour's name.
    const std::string colorText = platform::format(
        "%s (%.0f%%)",
        kivColorSelectionController::colorName(obj->colorRed(), obj->colorGreen(), obj->colorBlue()).c_str(),
        obj->colorAlpha() * 100);
    // The swatch and the colour's name side by side, over the content.
    if (!colorView_) {
        // Made once and kept for later models. The swatch is 64 wide and the label starts at 76,
        // leaving a gap of 12; its width of 224 fills the view up to 300. The tags let the code
        // below find both parts again without members of their own.
        colorView_ = std::make_shared<platform::ui::View>(platform::Rect{0, 0, 300, 32});
        colorView_->setBackgroundColor(platform::gfx::Color::clear());
        auto swatch = std::make_shared<kivColorSampleLayer>(platform::Rect{0, 0, 64, 32});
        swatch->setTag(gp::kSwatchTag);
        colorView_->addSubview(swatch);
        auto label = std::make_shared<platform::ui::Label>(platform::Rect{76, 0, 224, 32});
        label->setTag(gp::kColorNameTag);
        label->setFont(platform::gfx::Font::systemFont(19));
        label->setTextColor(gp::darkText());
        label->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        colorView_->addSubview(label);
    }
    // Runs on each build, not just the first, since the kept view would otherwise go on showing
    // the colour it had before.
    if (auto* swatch = dynamic_cast<kivColorSampleLayer*>(colorView_->viewWithTag(gp::kSwatchTag))) {
        swatch->setColorRed(obj->colorRed());
        swatch->setColorGreen(obj->colorGreen());
        swatch->setColorBlue(obj->colorBlue());
        swatch->setColorAlpha(obj->colorAlpha());
        swatch->setNeedsDisplay();
    }
    if (auto* label = dynamic_cast<platform::ui::Label*>(colorView_->viewWithTag(gp::kColorNameTag)))
        label->setText(colorText);
    color.editor = colorView_;
    color.editorInsetY = 6;
    color.detail = colorText;  // what the row says, for readers of the table
    color.select = [this] { tapOption(1); };
    s.rows.push_back(std::move(color));
    // The switch for mixing colours is offered only for a group that has assignments; it comes
    // last, so its absence moves no other row.
    if (obj->assignments()) {
        auto group = std::dynamic_pointer_cast<kivGroup>(obj);
        s.rows.push_back(
            switchRow("Mix color", group && group->isColorMix(), [this](bool on) { setGroupMixColor(on); }));
    }
}

void kivGeneralPageDelegate::commentRows(const std::shared_ptr<kivObject>& obj, InspectorSection& s) {
    s.header = platform::localized("Comment style");
    auto comment = std::dynamic_pointer_cast<kivComment>(obj);
    const uint64_t current = comment ? comment->commentStyle() : 0;
    // Someone who is editing sees all five styles, 0 to 4, with the current one ticked. Otherwise
    // first and last are both the current style, and the loop yields that single row.
    const bool all = isEditing() && isCanEdit();
    const uint64_t first = all ? 0 : current;
    const uint64_t last = all ? 4 : current;
    for (uint64_t style = first; style <= last; ++style) {
        InspectorRow row;
        row.reuseIdentifier = "KivCardCommStyle";
        row.style = CellStyle::Default;
        row.selectionStyle = CellSelectionStyle::None;
        row.fontSize = 17;
        row.text = kivComment::commentStyleString(style);
        row.accessory = style == current ? AccessoryType::Checkmark : AccessoryType::None;
        row.height = kRowHeight;
        // tapOption gets the row position, not the style. While editing, first is 0 and the two
        // are equal; when only viewing style 3, the single row reports 0, so the position may be
        // read as a style only in the full list.
        const long r = static_cast<long>(style - first);
        row.select = [this, r] { tapOption(r); };
        s.rows.push_back(std::move(row));
    }
}
