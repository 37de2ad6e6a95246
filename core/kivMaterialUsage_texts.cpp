// The texts of a material usage. They use the material the usage holds at that moment (as
// `resource` or `setResource` left it) and do not look one up.
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivObject.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"

namespace {

constexpr const char* kPerPeriod = "%@ / %@";
constexpr const char* kProducingPrefix = "+ ";
constexpr const char* kNoMaterial = "[]";

}  // namespace

// Without a held material the default unit stands in, so a text is returned even before resource()
// was called.
std::string kivMaterialUsage::units() const {
    return resource_ ? resource_->safeUnits() : platform::localized(kivMaterialResource::kDefaultUnit);
}

std::string kivMaterialUsage::unitsName() const {
    return resource_ ? resource_->safeUnitsName() : platform::localized(kivMaterialResource::kDefaultUnitName);
}

std::string kivMaterialUsage::amountUnits() const {
    if (!isRate()) return units();
    return platform::format(kPerPeriod, units(), kivObject::periodTypeString(periodUnits(), true));
}

// A rate has no long form here, as its period text is joined to units() only.
std::string kivMaterialUsage::amountUnitsName() const { return isRate() ? amountUnits() : unitsName(); }

platform::NumberFormatter kivMaterialUsage::formatter() const {
    return resource_ ? resource_->formatter() : platform::NumberFormatter(platform::NumberStyle::Decimal);
}

// Needs a held material: the pointer is not tested here, so each caller tests it first.
std::string kivMaterialUsage::signedValue(double value) const {
    std::string text = resource_->stringForValue(value);
    return isProducing() ? kProducingPrefix + text : text;
}

std::string kivMaterialUsage::amountString() const {
    // The brackets stand in for value and unit alike, which is why this does not go through
    // signedValue. The sign goes before and the period after: "+ 5 kg / " and then the period
    // text.
    std::string text = resource_ ? resource_->stringForValue(amount()) : kNoMaterial;
    if (isProducing()) text = kProducingPrefix + text;
    if (isRate()) text = platform::format(kPerPeriod, text, kivObject::periodTypeString(periodUnits(), true));
    return text;
}

std::string kivMaterialUsage::amountRealString() const { return resource_ ? signedValue(amountReal()) : ""; }

std::string kivMaterialUsage::amountPlanString() const { return resource_ ? signedValue(amountPlan()) : ""; }

std::string kivMaterialUsage::contextAmountString() {
    auto owner = object();
    // absoluteAmount gives 0 for a rate without an expected time, so that case falls back to the
    // rate's own text.
    if (owner && resource_ && owner->expectedTime() != kivMaterialUsage::kUndefinedTime) return signedValue(absoluteAmount());
    return amountString();
}

std::string kivMaterialUsage::objectAmountString() {
    auto owner = object();
    if (!owner) return amountString();
    const bool hasPlan = owner->planTiming() != nullptr, hasReal = owner->realTiming() != nullptr;
    if (!hasPlan && !hasReal) return contextAmountString();
    if (kivObject::timingMode() == TimingModePlan) return hasPlan ? amountPlanString() : contextAmountString();
    // At least one timing exists here, so without a real one the plan text is available.
    return hasReal ? amountRealString() : amountPlanString();
}
