// The shaped-text cache drops the least recently used entry when full, never all of them.
#include <gtest/gtest.h>

#include "platform/graphics/TextLayoutCache.h"

using platform::gfx::LaidOutText;
using platform::gfx::TextLayoutCache;

namespace {
std::shared_ptr<const LaidOutText> text(double width) {
    auto t = std::make_shared<LaidOutText>();
    t->size = {width, 10};
    return t;
}
}  // namespace

TEST(TextLayoutCache, FullCacheDropsOnlyTheLeastRecentlyUsed) {
    TextLayoutCache cache(3);
    auto a = text(1), b = text(2), c = text(3);
    cache.insert("a", a);
    cache.insert("b", b);
    cache.insert("c", c);
    EXPECT_EQ(cache.find("a"), a);  // a is now the most recent; b the least
    cache.insert("d", text(4));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.find("b"), nullptr);
    EXPECT_EQ(cache.find("a"), a);
    EXPECT_EQ(cache.find("c"), c);
    EXPECT_NE(cache.find("d"), nullptr);

    // Replacing an entry keeps the count and makes it the most recent.
    auto c2 = text(30);
    cache.insert("c", c2);
    EXPECT_EQ(cache.size(), 3u);
    cache.insert("e", text(5));  // drops a, the least recent after d, c
    EXPECT_EQ(cache.find("a"), nullptr);
    EXPECT_EQ(cache.find("c"), c2);
}

TEST(TextLayoutCache, LabelsDrawnEveryFrameStayWhileOneOffTextsComeAndGo) {
    // Each frame draws the same 80 labels and 15 texts never seen before; over many frames
    // far more texts pass through than the cache holds, yet no label is shaped twice.
    TextLayoutCache cache(100);
    int labelMisses = 0, fresh = 0;
    for (int frame = 0; frame < 50; ++frame) {
        for (int i = 0; i < 80; ++i) {
            std::string key = "label " + std::to_string(i);
            if (!cache.find(key)) {
                if (frame > 0) ++labelMisses;
                cache.insert(key, text(i));
            }
        }
        for (int i = 0; i < 15; ++i) cache.insert("one-off " + std::to_string(fresh++), text(-1));
    }
    EXPECT_EQ(labelMisses, 0);
    EXPECT_EQ(cache.size(), 100u);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
}
