#pragma once
// The appearance page: the object's three fonts - name, description and description label -
// one section each, with a sample in the font the object draws with, its face and its size.
// The face row opens the face list, the size row the size list (both pop themselves after a
// choice); the page reloads when it appears again, so the choice shows on return.
//
// A face is a font name of the platform's catalogue (fontconfig's families and their faces),
// no value meaning the style's default face; a size is in points, 0 meaning the default. The
// object draws a face the platform does not have in the default font of the kind, at its own
// size when it has one (kivObject::nameFont and its siblings); the page still shows the
// stored name. Keeps the host without owning it.
#include <cstdint>
#include <memory>
#include <string>

#include "core/kivObject.h"
#include "platform/graphics/Font.h"
#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;

inline constexpr const char* AppearanceSampleCellIdentifier = "CardAppearanceFontSampleCell";
inline constexpr const char* AppearanceFaceCellIdentifier = "CardAppearanceFontFaceCell";
inline constexpr const char* AppearanceSizeCellIdentifier = "CardAppearanceFontSizeCell";

// One of the three fonts of an object (the lists' mode, the page's section).
struct AppearanceFontKind {
    enum Mode : long { Name = 0, Description = 1, DescriptionLabel = 2 };
    static constexpr long kCount = 3;

    explicit AppearanceFontKind(long mode) : mode(mode < Name || mode > DescriptionLabel ? Name : mode) {}

    OptString face(const kivObject& o) const;
    void setFace(kivObject& o, const OptString& face) const;
    int64_t size(const kivObject& o) const;
    void setSize(kivObject& o, int64_t size) const;
    // The font the object draws with.
    platform::gfx::Font objectFont(const kivObject& o) const;
    platform::gfx::Font defaultFont() const;
    int64_t defaultSize() const;
    // The object's name (mode 0) or description, when not empty; else the sample sentence.
    std::string sampleText(const kivObject* o) const;
    const char* header() const;

    long mode;
};

class kivCardAppearanceController : public platform::ui::TableViewController {
public:
    enum Row : long { RowSample = 0, RowFace = 1, RowSize = 2 };

    // initWithDelegate:
    explicit kivCardAppearanceController(std::weak_ptr<kivCardDelegate> host);
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

    void viewWillAppear(bool animated) override;
    long numberOfSections(platform::ui::TableView& tableView) override { return AppearanceFontKind::kCount; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override { return 3; }
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override {
        return indexPath.row == RowSample ? 65 : 45;
    }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
