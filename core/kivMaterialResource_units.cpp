// Units of a material and the text of an amount, through the platform's number formatter.
#include "core/kivMaterialResource.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/Strings.h"

namespace {
constexpr const char* kValueWithUnits = "%@ %@";
constexpr int64_t kMaxPlainDigits = 5;
}  // namespace

// The test of key_ is what makes it usable as a currency code; the methods below dereference the
// key only after this returned true.
bool kivMaterialResource::isCurrency() const {
    return resourceType_ == MaterialMeansOfPayment && key_ && platform::utf16Length(*key_) == 3;
}

platform::NumberFormatter kivMaterialResource::formatter() const {
    if (isCurrency()) {
        platform::NumberFormatter f(platform::NumberStyle::Currency);
        f.setCurrencyCode(*key_);
        if (units_) f.setCurrencySymbol(*units_);
        return f;
    }
    // From six digits on the number is written in scientific style instead.
    if (fractionDigits_ > kMaxPlainDigits) return platform::NumberFormatter(platform::NumberStyle::Scientific);
    platform::NumberFormatter f(platform::NumberStyle::Decimal);
    f.setUsesGrouping(false);
    f.setMinimumFractionDigits(0);
    // The minimum of 0 drops trailing zeros, so 1.5 with two digits stays 1.5; a negative digit
    // count is taken as 0.
    f.setMaximumFractionDigits(static_cast<int>(fractionDigits_ < 0 ? 0 : fractionDigits_));
    return f;
}

// The first text present wins, even an empty one; safeUnitsName passes over empty texts instead.
std::string kivMaterialResource::safeUnits() const {
    if (units_) return *units_;
    if (isCurrency()) return platform::currencySymbol(*key_);
    if (unitsName_) return *unitsName_;
    return platform::localized(kivMaterialResource::kDefaultUnit);
}

std::string kivMaterialResource::safeUnitsName() const {
    if (unitsName_ && !unitsName_->empty()) return *unitsName_;
    if (units_ && !units_->empty()) return *units_;
    if (isCurrency()) return platform::currencySymbol(*key_);
    return platform::localized(kivMaterialResource::kDefaultUnitName);
}

std::string kivMaterialResource::stringForValue(double value) const {
    std::string text = formatter().format(value);
    // The currency formatter already puts units_ in as the symbol, so adding it here would show it
    // twice.
    if (isCurrency()) return text;
    if (units_) return platform::format(kValueWithUnits, text, *units_);
    return text;
}
