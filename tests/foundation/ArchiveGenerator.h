/*
 * Builds reproducible random archive contents for round-trip tests, then judges what the reader
 * returned. Generation recurses between value() and tree(), one level shallower at each nesting,
 * while leaves and finished parentless records go into two pools that later draws may reuse, which
 * is how sharing arises. The comparison walks both graphs in step from the root, pairs each
 * written record with the one read at the same place, and stops at the first difference with its
 * path. Both classes carry state from call to call, so a comparer should serve a single pair of
 * graphs.
 */
#pragma once
// Random archive contents from a seed: every kind of value, nested containers, records that
// own children and point back at their parents, leaves and whole records shared between
// owners. And a deep comparison of what was archived with what was read back, records by
// their fields, sharing by identity.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <random>

#include "tests/foundation/ArchiveTestClasses.h"

namespace archive_test {

class ArchiveGenerator {
public:
    // The seed fixes the contents for one toolchain only: the standard leaves the distributions'
    // algorithm and the evaluation order of some of the calls below to the implementation.
    explicit ArchiveGenerator(unsigned seed) : rng_(seed) {}

    // What an archive might hold at its root: a few values of any kind and a tree of records.
    platform::ArchiveValue root(int depth) {
        platform::ArchiveValue::Array items;
        for (int n = 1 + pick(4); n > 0; --n) items.push_back(value(depth));
        // Added last, so the tree can reuse leaves and standalone records that the values before
        // it put in the pools.
        items.push_back(tree(depth - 1));
        return platform::ArchiveValue(std::move(items));
    }

    // A value of any kind; containers and records nest at most `depth` levels further.
    platform::ArchiveValue value(int depth) {
        using V = platform::ArchiveValue;
        // Cases 0 to 8 do not nest, so at depth 0 the draw is limited to them and the recursion
        // ends. A new kind that nests must be numbered 9 or higher, and the bound 16 raised with
        // it.
        switch (pick(depth > 0 ? 16 : 9)) {
        case 0: return V();
        case 1: return V(pick(2) == 0);
        case 2: return V(integer());
        case 3: return V(real());
        case 4: return V(text());
        case 5: {
            V::Bytes bytes(pick(40));
            for (auto& b : bytes) b = static_cast<std::uint8_t>(pick(256));
            return V(std::move(bytes));
        }
        case 6:  // multiples of 1/1024 below 2^40 s: exact through the 2001 epoch shift
            // A draw below 2^50 divided by 1024 stays below 2^40 and needs 50 bits, within the 53
            // a double holds. Dates are compared with ==, so a rounded one would fail the test.
            // Subtracting 1e9 makes some dates negative.
            return V(V::Date{static_cast<double>(integerBelow(std::int64_t{1} << 50)) / 1024.0 - 1e9});
        case 7: {
            V::UUIDBytes uuid;
            for (auto& b : uuid) b = static_cast<std::uint8_t>(pick(256));
            return V(uuid);
        }
        // The empty test must come first, because pick(0) has no valid result.
        case 8: return leaves_.empty() || pick(2) ? V(newLeaf()) : V(leaves_[pick(leaves_.size())]);
        case 9:
        case 10: {
            V::Array items;
            for (int n = pick(6); n > 0; --n) items.push_back(value(depth - 1));
            if (pick(2)) return V(std::move(items));
            // Nothing removes repeated items, and the comparison later expects a set's items back
            // in the order written here.
            return V(V::Set{std::move(items)});
        }
        case 11: {
            V::StringDictionary d;
            // Texts repeat easily, the empty one above all; a repeated key replaces its value, so
            // the dictionary may end up with fewer entries than rounds.
            for (int n = pick(5); n > 0; --n) d.insert_or_assign(text(), value(depth - 1));
            return V(std::move(d));
        }
        case 12: {
            // Never empty: an empty dictionary carries no kind of key and reads as one by text.
            V::NumberDictionary d;
            for (int n = 1 + pick(4); n > 0; --n) d.insert_or_assign(integer(), value(depth - 1));
            return V(std::move(d));
        }
        case 13:  // a standalone record, possibly one already used elsewhere
            if (!shared_.empty() && pick(3) == 0) return V(shared_[pick(shared_.size())]);
            return V(standalone(depth - 1));
        // Takes both 14 and 15, which makes a tree twice as likely as a standalone record.
        default: return V(tree(depth - 1));
        }
    }

    // A record with children (each pointing back at it), a leaf and any value in "extra".
    std::shared_ptr<Node> tree(int depth) {
        std::shared_ptr<Node> node = pick(4) == 0 ? std::make_shared<SubNode>() : std::make_shared<Node>();
        node->name = text();
        node->rect = {coordinate(), coordinate(), coordinate(), coordinate()};
        node->weight = static_cast<float>(coordinate());
        if (pick(2)) node->leaf = leaves_.empty() || pick(2) ? newLeaf() : leaves_[pick(leaves_.size())];
        // At depth 0 a node still gets its name, numbers and perhaps a leaf, but no children and
        // no extra value, which ends the recursion.
        if (depth > 0) {
            node->extra = value(depth - 1);
            for (int n = pick(4); n > 0; --n) node->add(tree(depth - 1));
        }
        return node;
    }

private:
    // Uniform from 0 to n - 1. n must not be 0: n - 1 would wrap to the largest size and the
    // result would be no usable index.
    int pick(std::size_t n) { return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_)); }
    std::int64_t integerBelow(std::int64_t n) { return std::uniform_int_distribution<std::int64_t>(0, n - 1)(rng_); }

    std::int64_t integer() {
        const std::int64_t edges[] = {0, 1, -1, 255, 256, 65535, 65536, 4294967295, 4294967296,
                                      std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
        if (pick(3) == 0) return edges[pick(std::size(edges))];
        // The product is formed before the shift. A 32-bit draw of 13, negated and shifted by 2,
        // gives -4, as the shift rounds down. Shifts of 32 or more leave just 0 or -1, so small
        // numbers are common and the widest come from the edges.
        return static_cast<std::int64_t>(rng_()) * (pick(2) ? 1 : -1) >> pick(60);
    }
    double real() {
        const double edges[] = {0.0, -0.0, 0.5, 1.0 / 3.0, 1e308, -4.9e-324, 1e-40, 16777216.0,
                                std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
        if (pick(3) == 0) return edges[pick(std::size(edges))];
        if (pick(2)) return static_cast<double>(static_cast<float>(integer()) / 7.0f);  // exact as a float
        // Two 32-bit draws fill all 64 bits, so any pattern can occur, including denormals,
        // infinities and NaNs with arbitrary payloads.
        std::uint64_t bits = (static_cast<std::uint64_t>(rng_()) << 32) | rng_();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // Finite, as rectangles are written as text.
    double coordinate() { return pick(4) == 0 ? 1.0 / 3.0 : static_cast<double>(integer() >> pick(64)) / 8.0; }
    std::string text() {
        // Some pieces imitate the archive's own vocabulary, such as "$null" and "NS.objects", and
        // must still come back as plain text. Others go beyond ASCII, which the archive stores as
        // UTF-16.
        static const char* const pieces[] = {"", "a", "Record 12", "node-name", "Grüße", "✓", "😀", " ", "{{1, 2}, {3, 4}}",
                                             "a longer piece of text than fits inline", "$null", "NS.objects"};
        std::string s;
        for (int n = pick(4); n > 0; --n) s += pieces[pick(std::size(pieces))];
        return s;
    }
    std::shared_ptr<Leaf> newLeaf() {
        auto leaf = std::make_shared<Leaf>();
        leaf->label = text();
        leaf->number = integer();
        // A leaf owns no records, so it can be shared from anywhere at once without closing a
        // cycle.
        leaves_.push_back(leaf);
        return leaf;
    }
    // Without a parent, so it may be owned from several places.
    std::shared_ptr<Node> standalone(int depth) {
        auto node = tree(depth);
        // Pooled only once the tree is complete. Were it added earlier, a value nested inside
        // could pick the record itself, and the reader refuses such an owner cycle.
        shared_.push_back(node);
        return node;
    }

    std::mt19937 rng_;
    std::vector<std::shared_ptr<Leaf>> leaves_;
    std::vector<std::shared_ptr<Node>> shared_;
};

// Compares archived values with the values read back. Each record written must map to one
// record read (and back), so sharing survives and nothing is duplicated or merged.
class SameArchiveContent {
public:
    ::testing::AssertionResult operator()(const platform::ArchiveValue& written, const platform::ArchiveValue& read,
                                          const std::string& path = "root") {
        using V = platform::ArchiveValue;
        // Equal kinds are what allow the unchecked dereferences of read.get below.
        if (written.storage().index() != read.storage().index())
            return ::testing::AssertionFailure() << path << ": kind " << read.storage().index() << " for " << written.storage().index();
        if (auto* w = written.get<double>()) {
            const double r = *read.get<double>();
            // Compared by bits, so a NaN matches itself and -0.0 does not pass for 0.0.
            if (std::memcmp(w, &r, sizeof r) != 0) return ::testing::AssertionFailure() << path << ": " << r << " for " << *w;
            return ::testing::AssertionSuccess();
        }
        if (auto* w = written.get<V::Array>()) return items(*w, *read.get<V::Array>(), path);
        if (auto* w = written.get<V::Set>()) return items(w->items, read.get<V::Set>()->items, path);
        if (auto* w = written.get<V::StringDictionary>()) return entries(*w, *read.get<V::StringDictionary>(), path);
        if (auto* w = written.get<V::NumberDictionary>()) return entries(*w, *read.get<V::NumberDictionary>(), path);
        if (auto* w = written.get<V::Object>()) return record(*w, *read.get<V::Object>(), path);
        // Reached by the kinds without nested values or records, such as texts, bytes and dates,
        // where == is enough.
        if (!(written == read)) return ::testing::AssertionFailure() << path << ": another value";
        return ::testing::AssertionSuccess();
    }

private:
    ::testing::AssertionResult items(const platform::ArchiveValue::Array& w, const platform::ArchiveValue::Array& r,
                                     const std::string& path) {
        if (w.size() != r.size()) return ::testing::AssertionFailure() << path << ": " << r.size() << " items for " << w.size();
        for (std::size_t i = 0; i < w.size(); ++i)
            if (auto result = (*this)(w[i], r[i], path + "[" + std::to_string(i) + "]"); !result) return result;
        return ::testing::AssertionSuccess();
    }
    template <class Map>
    ::testing::AssertionResult entries(const Map& w, const Map& r, const std::string& path) {
        if (w.size() != r.size()) return ::testing::AssertionFailure() << path << ": other keys";
        // The equal sizes checked above keep ri in range; walking in step also relies on both maps
        // iterating in the same key order.
        for (auto wi = w.begin(), ri = r.begin(); wi != w.end(); ++wi, ++ri) {
            if (!(wi->first == ri->first)) return ::testing::AssertionFailure() << path << ": other keys";
            if (auto result = (*this)(wi->second, ri->second, path + "{}"); !result) return result;
        }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult record(const std::shared_ptr<platform::Coding>& w, const std::shared_ptr<platform::Coding>& r,
                                      const std::string& path) {
        if (!w || !r) return w == r ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << path << ": null";
        // emplace keeps an existing pairing. If a leaf shared by two nodes was first read as L1
        // and the second node holds L2, at->second is still L1 and the check fails.
        auto [at, fresh] = readFor_.emplace(w.get(), r.get());
        if (at->second != r.get()) return ::testing::AssertionFailure() << path << ": a shared record read twice";
        // The reverse map catches merging: two written records that both came back as R would find
        // R already paired with the first of them.
        auto [back, freshBack] = writtenFor_.emplace(r.get(), w.get());
        if (back->second != w.get()) return ::testing::AssertionFailure() << path << ": two records read as one";
        // A record met again has been compared already, or is being compared further up the call
        // chain, so its fields are not walked twice.
        if (!fresh) return ::testing::AssertionSuccess();
        // Needed because a SubNode read back as a plain Node would pass the casts and field checks
        // below.
        if (w->codingClassName() != r->codingClassName()) return ::testing::AssertionFailure() << path << ": other class";
        if (auto wl = std::dynamic_pointer_cast<Leaf>(w)) {
            auto rl = std::dynamic_pointer_cast<Leaf>(r);
            if (wl->label != rl->label || wl->number != rl->number) return ::testing::AssertionFailure() << path << ": leaf";
            return ::testing::AssertionSuccess();
        }
        auto wn = std::dynamic_pointer_cast<Node>(w);
        auto rn = std::dynamic_pointer_cast<Node>(r);
        if (!wn || !rn) return ::testing::AssertionFailure() << path << ": not a node";
        if (wn->name != rn->name || std::memcmp(&wn->rect, &rn->rect, sizeof wn->rect) != 0 ||
            std::memcmp(&wn->weight, &rn->weight, sizeof wn->weight) != 0)
            return ::testing::AssertionFailure() << path << ": fields of \"" << wn->name << "\"";
        auto wp = wn->parent.lock();
        auto rp = rn->parent.lock();
        // Parents are checked by identity, not walked. The count test must precede the indexing:
        // operator[] would insert a null pairing for a parent not met yet, and that parent would
        // later fail as read twice.
        if (!wp != !rp || (wp && readFor_.count(wp.get()) && readFor_[wp.get()] != rp.get()))
            return ::testing::AssertionFailure() << path << ": parent";
        // Wrapped as archive values so that items() checks count, order and pairing, with paths
        // such as "root[2]/children[0]".
        platform::ArchiveValue::Array wc(wn->children.begin(), wn->children.end());
        platform::ArchiveValue::Array rc(rn->children.begin(), rn->children.end());
        if (auto result = items(wc, rc, path + "/children"); !result) return result;
        // Going through the general comparison lets a leaf missing on both sides pass and one
        // missing on a single side fail.
        if (auto result = (*this)(platform::ArchiveValue(wn->leaf), platform::ArchiveValue(rn->leaf), path + "/leaf");
            !result)
            return result;
        return (*this)(wn->extra, rn->extra, path + "/extra");
    }

    // Keys are bare addresses that own nothing, so both graphs must stay alive while the comparer
    // is in use; a freed address reused by another record would look like a wrong pairing.
    std::map<const platform::Coding*, const platform::Coding*> readFor_, writtenFor_;
};

}  // namespace archive_test
