#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/runtime/RecordArena.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ARENA_TEST_ASAN 1
#endif

namespace {

// A record as the loads make them: heap-owning members and a route-like list in the arena.
struct Record {
    explicit Record(platform::RecordArena* arena) : points(arena) {}
    std::string name = std::string(100, 'n');  // past the short-string buffer: on the heap
    std::pmr::vector<double> points;
};

}  // namespace

TEST(RecordArena, RecordsKeepTheBlockAfterTheLoaderLetsGo) {
    auto arena = platform::RecordArena::create(1000);
    ASSERT_TRUE(arena);
    std::weak_ptr<platform::RecordArena> block = arena;
    auto record = platform::makeSharedIn<Record>(arena.get(), arena.get());
    EXPECT_TRUE(arena->owns(record.get()));
    record->points.assign(7, 1.5);
    EXPECT_TRUE(arena->owns(record->points.data()));
    std::weak_ptr<Record> watch = record;

    arena.reset();
    EXPECT_FALSE(block.expired()) << "a record made in the block keeps it";
    record->points.resize(20, 2.5);  // grows in the block while the record lives
    EXPECT_EQ(record->points[19], 2.5);
    EXPECT_EQ(record->name.size(), 100u);
    const size_t live = platform::RecordArena::live();
    record.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(block.expired()) << "the block goes with its last record, whatever weak references remain";
    EXPECT_EQ(platform::RecordArena::live(), live - 1);
    EXPECT_EQ(watch.lock(), nullptr);
    watch.reset();
}

// Of many records, the block goes with the last one alive, and a record that throws while it
// is made gives its memory back and keeps nothing.
TEST(RecordArena, TheBlockGoesWithTheLastRecordAlive) {
    struct Throwing {
        explicit Throwing(bool fail) {
            if (fail) throw std::runtime_error("refused");
        }
    };
    auto arena = platform::RecordArena::create(1000);
    std::weak_ptr<platform::RecordArena> block = arena;
    std::vector<std::shared_ptr<Record>> records;
    std::vector<std::weak_ptr<Record>> watches;
    for (int i = 0; i < 5; ++i) {
        records.push_back(platform::makeSharedIn<Record>(arena.get(), arena.get()));
        watches.push_back(records.back());
    }
    EXPECT_THROW(platform::makeSharedIn<Throwing>(arena.get(), true), std::runtime_error);
    auto kept = platform::makeSharedIn<Throwing>(arena.get(), false);
    arena.reset();
    kept.reset();
    for (size_t i = 0; i + 1 < records.size(); ++i) records[i].reset();
    EXPECT_FALSE(block.expired()) << "one record is still alive";
    records.back().reset();
    EXPECT_TRUE(block.expired());
    for (const auto& w : watches) EXPECT_TRUE(w.expired());
}

TEST(RecordArena, PiecesThatDoNotFitComeFromTheHeap) {
    auto arena = platform::RecordArena::create(1);
    ASSERT_TRUE(arena);
    const size_t size = arena->capacity();
    ASSERT_GE(size, 1u);
    struct Case {
        const char* what;
        size_t bytes, alignment;
        bool inBlock;
    };
    const Case cases[] = {
        {"a first piece", 64, 8, true},
        {"over-aligned", 64, 4096, false},
        {"larger than the block", size + 1, 8, false},
        {"the rest but a little", size / 2, 16, true},
        {"no longer fits", size / 2, 16, false},
        {"a small piece still fits", 8, 8, true},
    };
    for (const Case& c : cases) {
        void* p = arena->allocate(c.bytes, c.alignment);
        EXPECT_EQ(arena->owns(p), c.inBlock) << c.what;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u) << c.what;
        // Every byte handed out is writable, wherever it came from.
        static_cast<unsigned char*>(p)[c.bytes - 1] = 1;
        arena->deallocate(p, c.bytes, c.alignment);
    }
    EXPECT_LE(arena->used(), size);
}

TEST(RecordArena, MemoryGivenBackIsNeverHandedOutAgain) {
    auto arena = platform::RecordArena::create(4096);
    ASSERT_TRUE(arena);
    void* first = arena->allocate(48, 8);
    arena->deallocate(first, 48, 8);
    void* second = arena->allocate(48, 8);
    EXPECT_NE(first, second);
    EXPECT_TRUE(arena->owns(second));
#if defined(ARENA_TEST_ASAN)
    // A use after free and an overrun both land on poison.
    EXPECT_TRUE(__asan_address_is_poisoned(first));
    EXPECT_FALSE(__asan_address_is_poisoned(second));
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(second) + 48));
#endif
    arena->deallocate(second, 48, 8);
}

namespace {

// Whether each of the arena's pages from `first` on (`count` of them) is resident.
std::vector<bool> residentPages(const void* first, size_t count) {
    const size_t systemPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t perPage = platform::RecordArena::kPageStep / systemPage;
    std::vector<unsigned char> in(count * perPage);
    if (mincore(const_cast<void*>(first), count * platform::RecordArena::kPageStep, in.data()) != 0) return {};
    std::vector<bool> pages(count, false);
    for (size_t i = 0; i < in.size(); ++i)
        if (in[i] & 1) pages[i / perPage] = true;
    return pages;
}

struct Piece {
    std::array<unsigned char, 1000> bytes;
};

}  // namespace

// Pages whose records are all gone go back to the system while the block lives on; a survivor
// keeps its own page (and one a piece spans keeps both), readable and intact; the page the top
// lies in is kept, since records are still placed there.
TEST(RecordArena, EmptyPagesBelowTheTopGoBack) {
    constexpr size_t kPage = platform::RecordArena::kPageStep;
    auto arena = platform::RecordArena::create(8 * kPage);
    ASSERT_TRUE(arena);
    std::vector<std::shared_ptr<Piece>> records;
    // Fills about six pages, each record written, so every page is resident.
    while (arena->used() < 6 * kPage - 500) {
        auto r = platform::makeSharedIn<Piece>(arena.get());
        r->bytes.fill(static_cast<unsigned char>(records.size()));
        records.push_back(std::move(r));
    }
    auto* base = reinterpret_cast<const std::byte*>(records.front().get());
    ASSERT_EQ(reinterpret_cast<uintptr_t>(base) % kPage, 0u);
    auto pageOf = [&](const void* p) { return static_cast<size_t>(static_cast<const std::byte*>(p) - base) / kPage; };
    const size_t top = pageOf(base + arena->used());
    ASSERT_EQ(residentPages(base, top + 1), std::vector<bool>(top + 1, true));

    // Survivors: one inside page 1, one across the border of pages 3 and 4.
    size_t inside = 0, across = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const void* first = records[i].get();
        const void* last = &records[i]->bytes.back();
        if (pageOf(first) == 1 && pageOf(last) == 1 && inside == 0) inside = i;
        if (pageOf(first) == 3 && pageOf(last) == 4) across = i;
    }
    ASSERT_NE(inside, 0u);
    ASSERT_NE(across, 0u);
    std::vector<std::shared_ptr<Piece>> kept{records[inside], records[across]};
    std::weak_ptr<Piece> last = records.back();
    records.clear();
    EXPECT_TRUE(last.expired());

    std::vector<bool> expected(top + 1, false);
    expected[1] = expected[3] = expected[4] = true;
    expected[top] = true;
    EXPECT_EQ(residentPages(base, top + 1), expected);
    const size_t index[] = {inside, across};
    for (size_t k = 0; k < 2; ++k)
        for (unsigned char b : kept[k]->bytes) ASSERT_EQ(b, static_cast<unsigned char>(index[k])) << "survivor " << k;

    kept.clear();
    expected[1] = expected[3] = expected[4] = false;
    EXPECT_EQ(residentPages(base, top + 1), expected) << "the survivors' pages go with them";
}

// Threads placing and dropping records at once: no page that still holds a record is given
// back (every survivor reads what was written), and every page left empty below the top is,
// whichever thread emptied it or moved the top past it.
TEST(RecordArena, PagesGoBackRightlyWhileThreadsRace) {
    constexpr size_t kPage = platform::RecordArena::kPageStep;
    constexpr int kThreads = 4, kEach = 800, kKeepEvery = 97;
    auto arena = platform::RecordArena::create(64 * kPage);
    ASSERT_TRUE(arena);
    // The block's first record, which also marks where its pages start.
    const auto first = platform::makeSharedIn<Piece>(arena.get());
    auto* base = reinterpret_cast<const std::byte*>(first.get());
    std::vector<std::vector<std::shared_ptr<Piece>>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                auto r = platform::makeSharedIn<Piece>(arena.get());
                r->bytes.fill(static_cast<unsigned char>(t * 31 + i));
                if (i % kKeepEvery == 0) kept[static_cast<size_t>(t)].push_back(std::move(r));
            }
        });
    for (auto& th : threads) th.join();

    const size_t below = arena->used() / kPage;  // pages wholly below the top
    ASSERT_GT(below, 30u);
    std::vector<bool> held(below, false);
    held[0] = true;
    for (int t = 0; t < kThreads; ++t)
        for (size_t k = 0; k < kept[static_cast<size_t>(t)].size(); ++k) {
            const Piece& r = *kept[static_cast<size_t>(t)][k];
            ASSERT_TRUE(arena->owns(&r));
            const auto value = static_cast<unsigned char>(t * 31 + static_cast<int>(k) * kKeepEvery);
            for (unsigned char b : r.bytes) ASSERT_EQ(b, value) << "a kept record's page was given back";
            for (const void* p : {static_cast<const void*>(&r.bytes.front()), static_cast<const void*>(&r.bytes.back())}) {
                const size_t page = static_cast<size_t>(static_cast<const std::byte*>(p) - base) / kPage;
                if (page < below) held[page] = true;
            }
        }
    const std::vector<bool> resident = residentPages(base, below);
    ASSERT_EQ(resident.size(), below);
    for (size_t page = 0; page < below; ++page) EXPECT_EQ(resident[page], held[page]) << "page " << page;
}

namespace {

// The page a test watches, and what the thread giving it back lets happen there first.
std::atomic<size_t> watchedPage{SIZE_MAX};
std::function<void()> beforeCount;

void probe(size_t page) {
    if (page == watchedPage.load()) beforeCount();
}

}  // namespace

// One thread lets go of the last piece on a page while another places a piece there that moves
// the top past it. The page goes back only if nothing lies in it: the piece just placed keeps
// what was written into it, whichever thread got there first.
TEST(RecordArena, APagePassedWhileItEmptiesKeepsThePiecePlacedOnIt) {
    constexpr size_t kPage = platform::RecordArena::kPageStep;
    auto arena = platform::RecordArena::create(4 * kPage);
    ASSERT_TRUE(arena);
    // Pages 0 and 1 hold one piece; the top lies inside page 1.
    void* leaving = arena->allocate(kPage + 512, 8);
    auto* base = static_cast<std::byte*>(leaving);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(base) % kPage, 0u);
    ASSERT_LT(arena->used(), 2 * kPage);

    constexpr size_t kPlaced = kPage;
    std::atomic<unsigned char*> placed{nullptr};
    auto place = [&] {
        auto* p = static_cast<unsigned char*>(arena->allocate(kPlaced, 8));
        std::fill(p, p + kPlaced, static_cast<unsigned char>(0xAB));
        placed = p;
    };
    watchedPage = 1;
    beforeCount = [&] {
        // Another thread places its piece while this one is between its two reads.
        std::thread placer(place);
        placer.join();
    };
    platform::RecordArena::setGiveBackProbe(&probe);
    std::thread freeing([&] { arena->deallocate(leaving, kPage + 512, 8); });
    freeing.join();
    platform::RecordArena::setGiveBackProbe(nullptr);
    watchedPage = SIZE_MAX;
    if (placed.load() == nullptr) {
        // The page was not a candidate yet: the piece comes after.
        std::thread placer(place);
        placer.join();
    }
    unsigned char* p = placed.load();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(static_cast<size_t>(reinterpret_cast<std::byte*>(p) - base) / kPage, 1u) << "placed on the page that emptied";
    ASSERT_GE(arena->used(), 2 * kPage) << "and the top passed it";
    EXPECT_EQ(std::count(p, p + kPlaced, 0xAB), static_cast<std::ptrdiff_t>(kPlaced)) << "the page went back under the piece";
    arena->deallocate(p, kPlaced, 8);
}
