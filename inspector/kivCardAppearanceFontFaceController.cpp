/*
 * Turns a snapshot of the font catalogue into a list of previews and writes the chosen face back
 * through kind_. The constructor fixes the sample text, the sample size and families_, while the
 * object's present face is read again for each cell and when the list appears. Table sections and
 * families_ are offset by one, because section 0 is the default row, and every lookup here has to
 * apply that offset. The object is fetched through the weak host on each call, so each method
 * copes with a host or object that is gone.
 */
#include "inspector/kivCardAppearanceFontFaceController.h"

#include <cmath>

#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/NavigationController.h"

using platform::ui::AccessoryType;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace cardfontface {

// A script face whose glyphs run far larger than their size: previewed smaller.
constexpr const char* kLargeScriptFace = "Zapfino";
// A divisor applied to the sample size: a 20-point sample is drawn at 8 points.
constexpr double kLargeScriptScale = 2.5;
// The face looked up to tell whether the platform has it.
constexpr double kLookupSize = 20;

}  // namespace cardfontface

// kind_ turns a mode outside its range into Name, so the list always works on a valid font kind.
kivCardAppearanceFontFaceController::kivCardAppearanceFontFaceController(std::weak_ptr<kivCardDelegate> host, long mode)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)), kind_(mode) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Select font face"));
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    sampleString_ = kind_.sampleText(obj.get());
    const int64_t own = obj ? kind_.size(*obj) : 0;
    // A stored size of 0 stands for the default, so it is replaced here; otherwise the previews
    // would be drawn at zero points.
    sampleSize_ = static_cast<double>(own != 0 ? own : kind_.defaultSize());
    // The order of families_ decides the section numbers, so it must not change once rows have
    // been shown.
    for (auto& name : platform::gfx::Font::familyNames())
        families_.push_back({name, platform::gfx::Font::fontNames(name)});
}

// Compares names exactly and returns the first match, so a face listed under two families resolves
// to the earlier one. The third face of the second family gives section 2, row 2.
std::optional<IndexPath> kivCardAppearanceFontFaceController::indexPathOfFace(const std::string& face) const {
    for (std::size_t f = 0; f < families_.size(); ++f)
        for (std::size_t r = 0; r < families_[f].faces.size(); ++r)
            if (families_[f].faces[r] == face) return IndexPath{static_cast<long>(f) + 1, static_cast<long>(r)};
    return std::nullopt;
}

long kivCardAppearanceFontFaceController::numberOfSections(TableView&) { return 1 + static_cast<long>(families_.size()); }

long kivCardAppearanceFontFaceController::numberOfRows(TableView&, long section) {
    if (section == 0) return 1;
    // Keeps section - 1 inside families_ before it is used as an index.
    if (section < 1 || section > static_cast<long>(families_.size())) return 0;
    return static_cast<long>(families_[static_cast<std::size_t>(section - 1)].faces.size());
}

std::optional<double> kivCardAppearanceFontFaceController::heightForRow(TableView&, const IndexPath&) {
    // One height for all rows, taken from the sample size: 17 points gives floor(25.5) + 24 = 49.
    // The reduced script face gets the same height.
    return std::floor(sampleSize_ * 1.5) + 24;
}

std::shared_ptr<TableViewCell> kivCardAppearanceFontFaceController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(AppearanceFaceSelectCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Subtitle, AppearanceFaceSelectCellIdentifier);
    cell->textLabel().setText(sampleString_);
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    const OptString current = obj ? kind_.face(*obj) : std::nullopt;
    // An empty name counts as no face, so the checkmark then goes to the default row.
    const bool hasFace = current && !current->empty();
    bool checked = false;
    if (indexPath.section == 0) {
        cell->textLabel().setFont(kind_.defaultFont().withSize(sampleSize_));
        cell->detailTextLabel()->setText(platform::localized("default face"));
        checked = obj && !hasFace;
    } else {
        const auto& faces = families_[static_cast<std::size_t>(indexPath.section - 1)].faces;
        const std::string& face = faces[static_cast<std::size_t>(indexPath.row)];
        const double size = face == cardfontface::kLargeScriptFace ? sampleSize_ / cardfontface::kLargeScriptScale : sampleSize_;
        cell->textLabel().setFont(platform::gfx::Font::namedOrSystem(face, size));
        cell->detailTextLabel()->setText(face);
        // hasFace is tested first because current may hold no value to dereference.
        checked = hasFace && *current == face;
    }
    // Set in both cases, since a reused cell may still carry the checkmark of its previous row.
    cell->setAccessoryType(checked ? AccessoryType::Checkmark : AccessoryType::None);
    return cell;
}

void kivCardAppearanceFontFaceController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    auto h = kivDelegate();
    if (auto obj = h ? h->object() : nullptr) {
        // Stays without a value for section 0, and that is what clears the object's face. A path
        // outside the catalogue ends the same way.
        OptString face;
        if (indexPath.section > 0 && indexPath.section <= static_cast<long>(families_.size())) {
            const auto& faces = families_[static_cast<std::size_t>(indexPath.section - 1)].faces;
            if (indexPath.row >= 0 && indexPath.row < static_cast<long>(faces.size())) face = faces[static_cast<std::size_t>(indexPath.row)];
        }
        // The face is written before the host is told, so whatever the host reads in objectChanged
        // is already the new choice.
        kind_.setFace(*obj, face);
        obj->setIsNeedSave(true);
        h->objectChanged();
    }
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void kivCardAppearanceFontFaceController::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    const OptString face = obj ? kind_.face(*obj) : std::nullopt;
    // The tests run in this order so that the face is dereferenced only when it holds a value.
    if (!face || face->empty() || !platform::gfx::Font::named(*face, cardfontface::kLookupSize)) return;
    if (auto path = indexPathOfFace(*face)) tableView().scrollToRow(*path, platform::ui::TableScrollPosition::Middle, false);
}
