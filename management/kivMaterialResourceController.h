#pragma once
// The card of one material resource: badge, name and short name, key, units name,
// designation and decimals, with a sample of how a quantity is written (editing in place,
// saving and read-only as every registry card: management/RegistryCardController.h). A means
// of payment with a three-character key is a currency: committing such a key takes the
// currency's name and symbol from the locale, and the decimals row goes.
#include <memory>
#include <string>

#include "management/RegistryCardController.h"
#include "management/kivMaterialResourceIconView.h"

class kivMaterialResource;

class kivMaterialResourceController
    : public RegistryCardController<kivMaterialResourceController, kivMaterialResource, kivMaterialResourceIconView>,
      public kivMaterialResourceIconReceiver {
public:
    static constexpr long kNameSection = 0, kKeySection = 1, kUnitsSection = 2;
    static constexpr long kUnitsNameRow = 0, kDesignationRow = 1, kDecimalsRow = 2;
    static constexpr int kIconTag = 301, kNameTag = 302, kShortNameTag = 303, kTitleTag = 304, kKeyTag = 305,
                         kUnitsNameTag = 306, kUnitsTag = 307, kDecimalsTag = 308, kDigitsTag = 309;
    // The quantity the units footer writes as a sample.
    static constexpr double kSampleValue = 3.141592653589793;

    // The card, or none without a resource.
    static std::shared_ptr<kivMaterialResourceController> initWithMaterialResource(
        const std::shared_ptr<kivMaterialResource>& resource, bool canEdit);
    kivMaterialResourceController(std::shared_ptr<kivMaterialResource> resource, bool canEdit);

    const std::shared_ptr<kivMaterialResource>& mtResource() const { return entry_; }

    // The currency rule for a key just committed on a means of payment: name and symbol from
    // the current locale, each only when the locale knows one.
    static void applyCurrencyKey(kivMaterialResource& resource);
    // "e.g. ..." under the units.
    static std::string sampleFooter(const kivMaterialResource& resource);
    // The decimals as shown: the digits up to 5, "∞" above.
    static std::string digitsText(int64_t digits);

    void decimalChanged(long index);
    void editMaterialResourceIcon() override { openImagePicker(); }

    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    void didFinishPickingMedia(platform::ui::ImagePickerController& picker,
                               const platform::ui::ImagePickerInfo& info) override;
    void didCancel(platform::ui::ImagePickerController& picker) override;

    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForFooter(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    platform::ui::CellEditingStyle editingStyleForRow(platform::ui::TableView& tableView,
                                                      const platform::ui::IndexPath& indexPath) override;
    bool shouldIndentWhileEditing(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::optional<platform::ui::IndexPath> willSelectRow(platform::ui::TableView& tableView,
                                                         const platform::ui::IndexPath& indexPath) override;

private:
    // A labelled text row: the key, the units name or the designation.
    std::shared_ptr<platform::ui::TableViewCell> fieldCell(platform::ui::TableView& tableView, int tag);
    std::shared_ptr<platform::ui::TableViewCell> decimalsCell(platform::ui::TableView& tableView);
    double columnWidth() const;
    void setPicture(std::shared_ptr<platform::Image> picture);

    std::shared_ptr<platform::ui::TableViewCell> keyEditCell_, unitsNameEditCell_, unitsEditCell_, decimalsEditCell_;
};
