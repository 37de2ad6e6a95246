/*
 * Checks the pasteboards: items that hold bytes under type names, the change count and its
 * handler, named boards, and the text form exchanged with the desktop clipboard. The boards are
 * shared by the process and reached by reference, so contents last until they are replaced,
 * cleared or reset. Setting data, items or a string replaces everything on a board, while
 * addItems() appends.
 */
#include <gtest/gtest.h>

#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/runtime/Reset.h"

using platform::Pasteboard;

namespace {
// Takes the characters as they are, with no terminating NUL, so the results can be compared
// directly with stored data.
std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
}  // namespace

TEST(PasteboardTest, ItemsOfSeveralTypes) {
    Pasteboard& pb = Pasteboard::general();
    EXPECT_EQ(pb.numberOfItems(), 0u);
    EXPECT_FALSE(pb.string());

    const std::string kSet = "com.zendrak.plenvio.objects";
    pb.setItems({{{kSet, bytes("archive-1")}, {platform::kPasteboardTypePlainText, bytes("Task A")}},
                 {{kSet, bytes("archive-2")}, {"public.png", bytes("png")}}});
    EXPECT_EQ(pb.numberOfItems(), 2u);
    EXPECT_TRUE(pb.containsType("public.png"));
    EXPECT_FALSE(pb.containsType("public.jpeg"));
    EXPECT_EQ(pb.dataForType(kSet), bytes("archive-1")) << "the first item holding the type";
    EXPECT_EQ(pb.dataForType("public.png"), bytes("png"));
    EXPECT_EQ(pb.string(), "Task A");
    // types() describes the first item only: "public.png" sits in the second and is not listed,
    // although containsType() and dataForType() above search all items.
    EXPECT_EQ(pb.types(), (std::vector<std::string>{kSet, platform::kPasteboardTypePlainText}));

    pb.setData(bytes("only"), kSet);  // replaces everything
    EXPECT_EQ(pb.numberOfItems(), 1u);
    // The plain text went with the replaced items, so there is no string rather than an old one.
    EXPECT_FALSE(pb.string());
    pb.addItems({{{"public.png", bytes("p2")}}});
    EXPECT_EQ(pb.numberOfItems(), 2u);
    pb.setString("plain");
    EXPECT_EQ(pb.items(), (std::vector<Pasteboard::Item>{{{platform::kPasteboardTypePlainText, bytes("plain")}}}));
}

TEST(PasteboardTest, ChangeCountAndHandlerFollowEveryChange) {
    Pasteboard& pb = Pasteboard::general();
    std::vector<std::int64_t> seen;
    // The handler runs during each change, after the count has gone up, which is why it sees start
    // + 1 first.
    pb.setChangeHandler([&](Pasteboard& p) {
        seen.push_back(p.changeCount());
        EXPECT_TRUE(p.string() || p.numberOfItems() == 0);  // the handler may read: no lock held
    });
    // Counted from the value found here, so the test does not depend on earlier changes to the
    // general board.
    const std::int64_t start = pb.changeCount();
    pb.setString("a");
    pb.setString("b");
    pb.clear();
    EXPECT_EQ(pb.changeCount(), start + 3);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{start + 1, start + 2, start + 3}));
    (void)pb.string();
    EXPECT_EQ(pb.changeCount(), start + 3) << "reading changes nothing";
}

TEST(PasteboardTest, NamedPasteboardsAreSeparateAndResetEmptiesAll) {
    Pasteboard& general = Pasteboard::general();
    Pasteboard& find = Pasteboard::named("find");
    EXPECT_EQ(&Pasteboard::named("find"), &find);
    general.setString("g");
    find.setString("f");
    EXPECT_EQ(general.string(), "g");
    EXPECT_EQ(find.string(), "f");

    Pasteboard::removeNamed("find");
    EXPECT_FALSE(Pasteboard::named("find").string());

    // Writes through a reference taken before the removal, so removeNamed() may empty a board but
    // must not destroy the object.
    find.setString("again");
    platform::resetProcessState();
    EXPECT_FALSE(general.string());
    EXPECT_FALSE(find.string());
    // The count starts again at 0 as well, so a count noted before a reset cannot be compared with
    // one read after it.
    EXPECT_EQ(general.changeCount(), 0);
}

TEST(PasteboardTest, TypedItemsTravelTheDesktopClipboardInAnEnvelope) {
    Pasteboard& from = Pasteboard::named("desktop-from");
    Pasteboard& to = Pasteboard::named("desktop-to");
    EXPECT_EQ(from.desktopText(), std::nullopt);
    // The bytes include a NUL and 0xff, which could not travel as plain text. The envelope names
    // the type on its first line and carries the data as base64, so the NUL check below holds.
    std::vector<std::uint8_t> data{0, 1, 2, 0xff, 'b', 'p', 'l', 'i', 's', 't'};
    from.setData(data, "com.example.diagram");
    auto text = from.desktopText();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->rfind(platform::kDesktopEnvelopePrefix, 0), 0u);
    EXPECT_EQ(text->find('\0'), std::string::npos);
    to.setDesktopText(*text);
    EXPECT_EQ(to.dataForType("com.example.diagram"), data);
    // The envelope was unpacked into its type, so none of it is left behind as text.
    EXPECT_FALSE(to.string());
    // Plain text goes as it is.
    from.setString("one\ntwo");
    EXPECT_EQ(from.desktopText(), "one\ntwo");
    // Damaged envelopes, and text that only looks like one, arrive as plain text.
    for (const std::string& damaged :
         {std::string(platform::kDesktopEnvelopePrefix) + "com.example.diagram",
          std::string(platform::kDesktopEnvelopePrefix) + "com.example.diagram\nnot base64!",
          std::string(platform::kDesktopEnvelopePrefix) + "a type\nAAAA",
          std::string(platform::kDesktopEnvelopePrefix) + "\nAAAA"}) {
        SCOPED_TRACE(damaged);
        // In turn these lack the line break and data, hold data that is not base64, have a space
        // in the type name, and have no type name. "AAAA" is valid base64, so in the last two only
        // the name is at fault. The text is kept whole, prefix included.
        to.setDesktopText(damaged);
        EXPECT_EQ(to.string(), damaged);
        EXPECT_EQ(to.types(), (std::vector<std::string>{platform::kPasteboardTypePlainText}));
    }
}
