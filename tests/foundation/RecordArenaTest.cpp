#include <gtest/gtest.h>

#include <memory>
#include <memory_resource>
#include <stdexcept>
#include <string>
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
