// Searching as the locale's collation compares at primary strength: case and accents fold
// where the locale folds them, and only there.
#include <gtest/gtest.h>

#include "platform/foundation/text/CollationSearch.h"

using platform::CollationSearch;

TEST(CollationSearch, FoldsCaseAndAccentsAsTheLocaleDoes) {
    struct Case {
        const char* locale;
        const char* needle;
        const char* text;
        bool found;
    };
    const Case cases[] = {
        {"en_US", "nunez", "José Ñúñez", true},
        {"en_US", "JOSÉ", "jose nunez", true},
        {"en_US", "ñú", "Nuñez", true},
        {"en_US", "muller", "Max Müller", true},
        {"en_US", "zoe@", "Zoë <zoe@example.org>", true},
        {"en_US", "张伟", "张伟", true},
        {"en_US", "伟张", "张伟", false},
        {"en_US", "nunes", "José Ñúñez", false},
        {"en_US", "nunez", "", false},
        {"en_US", "", "José Ñúñez", false},
        // In Spanish ñ is a letter of its own, apart from n.
        {"es_ES", "nunez", "José Ñúñez", false},
        {"es_ES", "ÑUÑEZ", "José Ñúñez", true},
        // In Swedish ö is a letter of its own, apart from o.
        {"sv_SE", "bjorn", "Björn", false},
        {"de_DE", "bjorn", "Björn", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.needle + " in " + c.text);
        EXPECT_EQ(CollationSearch(c.needle, c.locale).foundIn(c.text), c.found);
    }
}
