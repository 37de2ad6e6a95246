/*
 * Prepares a collator and a UTF-16 needle once, then runs an ICU string search over each text it
 * is asked about. A constructor that cannot get a usable collator leaves it null, and every later
 * query then answers false instead of failing.
 */
#include "platform/foundation/text/CollationSearch.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

#include "platform/foundation/time/Locale.h"

namespace platform {

struct CollationSearch::Impl {
    std::unique_ptr<icu::RuleBasedCollator> collator;
    icu::UnicodeString needle;
};

CollationSearch::CollationSearch(std::string_view needle, const std::string& locale) : impl_(std::make_unique<Impl>()) {
    impl_->needle = icu::UnicodeString::fromUTF8(icu::StringPiece(needle.data(), static_cast<int32_t>(needle.size())));
    UErrorCode status = U_ZERO_ERROR;
    const std::string id = locale.empty() ? currentLocaleIdentifier() : locale;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale(id.c_str()), status));
    if (U_FAILURE(status)) return;
    impl_->collator.reset(dynamic_cast<icu::RuleBasedCollator*>(made.get()));
    if (!impl_->collator) return;
    // Both pointers hold the same object here, so made gives it up to have it deleted only once.
    // When the cast fails, made still owns the collator and frees it.
    made.release();
    impl_->collator->setStrength(icu::Collator::PRIMARY);
}

CollationSearch::~CollationSearch() = default;

bool CollationSearch::foundIn(std::string_view text) const {
    if (!impl_->collator || impl_->needle.isEmpty() || text.empty()) return false;
    const icu::UnicodeString haystack =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    // Without a break iterator a match may start inside a word. The search borrows the collator,
    // which impl_ keeps alive.
    icu::StringSearch search(impl_->needle, haystack, impl_->collator.get(), nullptr, status);
    if (U_FAILURE(status)) return false;
    const int32_t at = search.first(status);
    return U_SUCCESS(status) && at != USEARCH_DONE;
}

}  // namespace platform
