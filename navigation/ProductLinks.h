#pragma once
// The addresses of the product's configuration that the about screen, the news panel and the
// promotional panels hand to the platform's opener. They are empty until the product is given
// them: an action that needs an empty address is not offered. Nothing is ever fetched by the
// application itself.
#include <string>

#include "platform/foundation/text/Localization.h"

namespace product_links {

inline constexpr const char* kFeedbackMail = "";
inline constexpr const char* kSite = "";
inline constexpr const char* kDesktopStorePage = "";
inline constexpr const char* kReviewPage = "";
inline constexpr const char* kPleadoraStorePage = "";
// Localisation keys whose values are addresses (absent or empty: no address).
inline constexpr const char* kProductPageKey = "Product page link";
inline constexpr const char* kLintaroSiteKey = "Lintaro site link";
inline constexpr const char* kUserGuideLinkKey = "User Guide Link";

// The address a localisation key holds; empty when the table lacks it.
inline std::string localizedAddress(const char* key) {
    return platform::Localization::contains(key) ? platform::localized(key) : std::string();
}

}  // namespace product_links
