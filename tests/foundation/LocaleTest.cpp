/*
 * Tests how the locale and time zone are read from environment variables, then how the setters
 * normalise or refuse identifiers and how a process reset brings the defaults back. The
 * environment cases change real variables of the process, so a scoped guard puts them back after
 * each case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/foundation/time/Locale.h"
#include "platform/foundation/runtime/Reset.h"

namespace {

// Sets an environment variable for one test and restores it after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string before the change, since setenv or unsetenv may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value removes the variable, which is not the same as setting it to an empty text.
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the literals used here do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Locale, DefaultsComeFromTheEnvironment) {
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "en_US.UTF-8", "en_US"},
        {"de_DE.UTF-8", "en_US.UTF-8", "de_DE"},  // LC_ALL wins
        {"C.UTF-8", "fr_FR.UTF-8", "fr_FR"},     // the C locale states no preference
        {"POSIX", nullptr, "en_US"},
        {nullptr, nullptr, "en_US"},
    };
    // Both variables are set or removed in each case, so the machine's own settings cannot leak
    // into the result.
    for (const Case& c : cases) {
        ScopedEnv all("LC_ALL", c.lcAll);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(platform::localeIdentifierFromEnvironment(), c.expected);
    }

    // A leading colon and the path of the zoneinfo folder are both dropped, which leaves the bare
    // zone name.
    const struct {
        const char* tz;
        const char* expected;
    } zones[] = {
        {"UTC", "UTC"},
        {"Europe/Berlin", "Europe/Berlin"},
        {":America/New_York", "America/New_York"},
        {"/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo"},
    };
    for (const auto& z : zones) {
        ScopedEnv tz("TZ", z.tz);
        EXPECT_EQ(platform::timeZoneIdentifierFromEnvironment(), z.expected);
    }
}

TEST(Locale, SettersCanonicaliseValidateAndResetRestores) {
    // Read before any setter runs, to compare with after the reset.
    const std::string defaultLocale = platform::currentLocaleIdentifier();
    const std::string defaultZone = platform::currentTimeZoneIdentifier();
    EXPECT_EQ(defaultZone, "UTC");  // the tests run with TZ=UTC

    // Compared for change only; how far the number moves is left open.
    const auto before = platform::localeGeneration();
    platform::setCurrentLocaleIdentifier("de-DE");
    EXPECT_EQ(platform::currentLocaleIdentifier(), "de_DE");
    platform::setCurrentLocaleIdentifier("fr_FR.UTF-8");
    EXPECT_EQ(platform::currentLocaleIdentifier(), "fr_FR");
    EXPECT_NE(platform::localeGeneration(), before);

    // A refused name returns false and leaves the zone as it was.
    EXPECT_FALSE(platform::setCurrentTimeZoneIdentifier("Mars/Olympus_Mons"));
    EXPECT_EQ(platform::currentTimeZoneIdentifier(), "UTC");
    EXPECT_TRUE(platform::setCurrentTimeZoneIdentifier("Europe/Berlin"));
    EXPECT_EQ(platform::secondsFromGMT(1781870400.0), 7200);  // June: summer time
    // Offsets are seconds east of GMT, so New York in summer is -14400. A zone passed by name is
    // used in place of the current one, Berlin here, and an unknown name gives 0.
    EXPECT_EQ(platform::secondsFromGMT(1781870400.0, "America/New_York"), -4 * 3600);
    EXPECT_EQ(platform::secondsFromGMT(1781870400.0, "Nowhere/Else"), 0);

    // Also keeps the French locale and the Berlin zone from reaching later tests in this process.
    platform::resetProcessState();
    EXPECT_EQ(platform::currentLocaleIdentifier(), defaultLocale);
    EXPECT_EQ(platform::currentTimeZoneIdentifier(), defaultZone);
}

}  // namespace
