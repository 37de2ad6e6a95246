#pragma once
// The addresses of the product's configuration that the about screen, the news panel and the
// promotional panels hand to the platform's opener. Nothing here is fetched by the application.
namespace product_links {

inline constexpr const char* kFeedbackMail = "support@zendrak.example";
inline constexpr const char* kSite = "https://zendrak.example/plenvio";
// The localisation key of the product's web page is the page's own address.
inline constexpr const char* kProductPageKey = "https://zendrak.example/plenvio";
inline constexpr const char* kDesktopStorePage = "https://zendrak.example/plenvio/mac";
inline constexpr const char* kReviewPage = "https://zendrak.example/plenvio/review";
// The localisation key whose value is the web service's address.
inline constexpr const char* kLintaroSiteKey = "Lintaro site link";
inline constexpr const char* kPleadoraStorePage = "https://zendrak.example/pleadora";

}  // namespace product_links
