/*
 * Checks how URL splits a text into parts, what it refuses, and how file URLs are built from
 * paths. Tables of good and bad texts come first, then schemes, paths and query items on their
 * own, and a seeded random run closes the set. The tests lean on one split: absoluteString() and
 * rawPath() give back the text as written, while path() and queryItems() decode it. parse()
 * answers an empty optional for a refused text, so the good cases are asserted before their parts
 * are read.
 */
#include <gtest/gtest.h>

#include "platform/foundation/text/URL.h"

using platform::URL;

TEST(Url, ParsesGoodStringsIntoParts) {
    struct Case {
        const char* text;
        const char* scheme;
        std::optional<std::string> host;
        std::optional<int> port;
        const char* path;
        std::optional<std::string> query;
        std::optional<std::string> fragment;
    };
    const Case cases[] = {
        {"http://example.com", "http", "example.com", {}, "", {}, {}},
        {"https://example.com:8080/a/b/?x=1#top", "https", "example.com", 8080, "/a/b", "x=1", "top"},
        {"Plenvio://local/ID:5", "Plenvio", "local", {}, "/ID:5", {}, {}},
        {"Plenvio://local/id:2.10/", "Plenvio", "local", {}, "/id:2.10", {}, {}},
        {"Plenvio://local/Project_A/Step&dot;1", "Plenvio", "local", {}, "/Project_A/Step&dot;1", {}, {}},
        {"Plenvio://local?^Rev", "Plenvio", "local", {}, "", "^Rev", {}},
        {"Plenvio://local#x", "Plenvio", "local", {}, "", {}, "x"},
        {"Plenvio:", "Plenvio", {}, {}, "", {}, {}},
        {"mailto:someone@example.com?subject=Hi%20there", "mailto", {}, {}, "someone@example.com", "subject=Hi%20there", {}},
        {"file:///tmp/a%20b.pvn", "file", "", {}, "/tmp/a b.pvn", {}, {}},
        {"file:/tmp/x", "file", {}, {}, "/tmp/x", {}, {}},
        {"http://[::1]:80/", "http", "::1", 80, "/", {}, {}},
        {"http://user:pw@h%C3%A4st/", "http", "h\u00E4st", {}, "/", {}, {}},
        {"http://h:/p", "http", "h", {}, "/p", {}, {}},
        {"x-app+v1.2://", "x-app+v1.2", "", {}, "", {}, {}},
    };
    for (const auto& c : cases) {
        const auto url = URL::parse(c.text);
        ASSERT_TRUE(url) << c.text;
        // The text must come back unchanged, including the slash and the escapes that path() drops
        // or decodes.
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->port(), c.port) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
        EXPECT_EQ(url->query(), c.query) << c.text;
        EXPECT_EQ(url->fragment(), c.fragment) << c.text;
    }
    EXPECT_EQ(URL::parse("http://user:pw@host/")->user(), "user");
    EXPECT_EQ(URL::parse("https://a/b/")->rawPath(), "/b/");
}

TEST(Url, RefusesBadStrings) {
    const char* bad[] = {
        "",
        "example.com/path",          // no scheme
        "/absolute/path",
        "://host",
        "1http://host",              // scheme starts with a letter
        "ht tp://host",
        "http://host/a b",           // blank
        "http://host/a\tb",
        "http://host/\u00E4",        // non-ASCII not escaped
        "http://host/%",             // bad escapes
        "http://host/%4",
        "http://host/%zz",
        "http://host/a\"b",
        "http://host/<b>",
        "http://host/a\\b",
        "http://host:99999/",        // port out of range
        "http://host:8a/",
        "http://ho st/",
        "http://[::1/",
        "http://[zz]/",
        "http://h/#a#b",
        "Plenvio://local/\n",
    };
    for (const char* text : bad) EXPECT_FALSE(URL::parse(text)) << text;
}

TEST(Url, SchemeChecksIgnoreCase) {
    const auto url = URL::parse("PLENVIO://local/ID:1");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->hasScheme("Plenvio"));
    // The whole scheme has to match, so a shorter beginning of it is not enough.
    EXPECT_FALSE(url->hasScheme("Plenvi"));
    EXPECT_FALSE(url->isFileURL());
    EXPECT_TRUE(URL::parse("FILE:///x")->isFileURL());
}

TEST(Url, PathThatDoesNotDecodeIsEmpty) {
    // %FF is a well-formed escape, so parsing succeeds, but the byte 0xFF can't occur in UTF-8.
    // Only rawPath() still tells such a path from an empty one.
    const auto url = URL::parse("file:///a%FFb");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path(), "");
    EXPECT_EQ(url->rawPath(), "/a%FFb");
}

TEST(Url, QueryItems) {
    const auto url = URL::parse("https://x/?a=1&b=&c&d=%C3%A4%20x&&e=a=b&bad=%FF&f=+");
    ASSERT_TRUE(url);
    using Item = URL::QueryItem;
    // "b=" has an empty value and "c" has none. The empty piece in "&&" is skipped, "e=a=b" splits
    // at its first equals sign, "bad=%FF" is dropped because it doesn't decode, and "+" stays a
    // plus.
    EXPECT_EQ(url->queryItems(), (std::vector<Item>{{"a", "1"}, {"b", ""}, {"c", std::nullopt},
                                                    {"d", "\u00E4 x"}, {"e", "a=b"}, {"f", "+"}}));
    EXPECT_TRUE(URL::parse("https://x/")->queryItems().empty());
}

TEST(Url, FileURLsFromPaths) {
    const auto url = URL::fileURL("/tmp/My Diagram #1 \u00C4.pvn");
    // The "#" has to become %23, or parsing would take the rest as a fragment. U+00C4 is escaped
    // as its two UTF-8 bytes, C3 and 84.
    EXPECT_EQ(url.absoluteString(), "file:///tmp/My%20Diagram%20%231%20%C3%84.pvn");
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.path(), "/tmp/My Diagram #1 \u00C4.pvn");
    EXPECT_EQ(URL::fileURL("/tmp/dir", true).absoluteString(), "file:///tmp/dir/");
    EXPECT_EQ(URL::fileURL("/tmp/dir", true).path(), "/tmp/dir");
    EXPECT_EQ(URL::fileURL("/tmp/../etc/./x").path(), "/etc/x");
    // A relative path is taken from the working folder.
    const auto relative = URL::fileURL("some file");
    EXPECT_EQ(relative.path(), (std::filesystem::current_path() / "some file").string());
    // The text of a file URL parses back to the same URL.
    EXPECT_EQ(URL::parse(url.absoluteString()), url);
}

TEST(Url, ArbitraryTextNeverBreaksTheParser) {
    // Seeded, so a failure repeats. Texts are drawn from URL-ish characters plus bad bytes.
    const std::string alphabet = "ab:/?#[]@%0F9 .-_~!$&'()*+,;=^|{}\"<>\\\t\xC3\xFF";
    std::uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 20000; ++round) {
        // Odd rounds start with a scheme and slashes, so that many texts get as far as the host;
        // even rounds leave the scheme to chance as well.
        std::string text = round % 2 ? "http://" : "";
        const std::size_t length = next() % 24;
        for (std::size_t k = 0; k < length; ++k) text += alphabet[next() % alphabet.size()];
        const auto url = URL::parse(text);
        if (!url) continue;
        EXPECT_EQ(url->absoluteString(), text);
        // Every part of a parsed URL is ASCII without blanks, and the parts rebuild the text.
        std::string rebuilt = url->scheme() + ":";
        // Only the start is compared, since a user, a port or an escaped host may follow the
        // slashes.
        if (url->host()) rebuilt += "//";
        EXPECT_TRUE(text.starts_with(rebuilt)) << text;
        const auto query = url->query();
        const auto fragment = url->fragment();
        EXPECT_TRUE(text.ends_with(url->rawPath() + (query ? "?" + *query : "") +
                                   (fragment ? "#" + *fragment : "")))
            << text;
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned, the second catches them.
        for (char c : text) EXPECT_TRUE(c > ' ' && static_cast<unsigned char>(c) < 0x7F) << text;
        (void)url->path();
        (void)url->queryItems();
    }
}
