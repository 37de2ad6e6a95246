/*
 * Gives the archive tests object graphs to write and read back. Each class names itself through
 * codingClassName, writes its fields under fixed keys in encodeWithCoder and reads the same keys
 * in initWithCoder, so the two methods must stay in step. registerTestClasses ties the names to
 * the types, and tests that decode these objects call it first; kAllowed is a ready list of names
 * a reader may accept.
 */
#pragma once
// Small archivable classes for the archive tests: a tree node that owns its children, points
// weakly at its parent and may share a leaf with other nodes.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/archives/Coding.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"

namespace archive_test {

class Leaf : public platform::Coding {
public:
    std::string label;
    std::int64_t number = 0;

    std::string codingClassName() const override { return "TestLeaf"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        coder.encodeString("leaf-label", label);
        coder.encodeInt64("leaf-number", number);
    }
    bool initWithCoder(platform::KeyedUnarchiver& coder) override {
        label = coder.decodeString("leaf-label");
        number = coder.decodeInt64("leaf-number");
        return true;
    }
};

class Node : public platform::Coding, public std::enable_shared_from_this<Node> {
public:
    std::string name;
    platform::Rect rect;
    float weight = 0;
    std::vector<std::shared_ptr<Node>> children;
    std::weak_ptr<Node> parent;
    std::shared_ptr<Leaf> leaf;
    platform::ArchiveValue extra;  // anything, to carry values through a graph
    // What the coder's delegate was while this node was written and read.
    mutable platform::CoderDelegate* encodeDelegate = nullptr;
    platform::CoderDelegate* decodeDelegate = nullptr;

    void add(const std::shared_ptr<Node>& child) {
        // The child gets a weak link to this node, so parent and child don't keep each other
        // alive. This node must already be held by a shared_ptr, as makeNode arranges, or the link
        // stays empty.
        child->parent = weak_from_this();
        children.push_back(child);
    }

    std::string codingClassName() const override { return "TestNode"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        encodeDelegate = coder.delegate();
        coder.encodeString("node-name", name);
        coder.encodeRect("node-rect", rect);
        coder.encodeFloat("node-weight", weight);
        // lock() gives null for a root, and also for a node whose parent has been destroyed.
        coder.encodeObject("node-parent", parent.lock());
        coder.encodeObjects("node-children", children);
        // The leaf and extra keys are left out when there is nothing to write; reading an absent
        // key gives null again, so the round trip still matches.
        if (leaf) coder.encodeObject("node-leaf", leaf);
        if (!extra.isNull()) coder.encodeValue("node-extra", extra);
    }
    bool initWithCoder(platform::KeyedUnarchiver& coder) override {
        decodeDelegate = coder.delegate();
        name = coder.decodeString("node-name");
        rect = coder.decodeRect("node-rect");
        weight = coder.decodeFloat("node-weight");
        parent = coder.decodeWeakObjectOf<Node>("node-parent");
        children = coder.decodeObjects<Node>("node-children").value_or(std::vector<std::shared_ptr<Node>>{});
        leaf = coder.decodeObjectOf<Leaf>("node-leaf");
        extra = coder.decodeValue("node-extra");
        return true;
    }
};

inline std::shared_ptr<Node> makeNode(std::string name) {
    auto n = std::make_shared<Node>();
    n->name = std::move(name);
    return n;
}

// A node subclass, allowed wherever "TestNode" is.
class SubNode : public Node {
public:
    // Fields, encoding and decoding all come from Node, so the keys are the same and the class
    // name is what differs in the archive.
    std::string codingClassName() const override { return "TestSubNode"; }
};

// Decodes as nothing.
class Refuser : public platform::Coding {
public:
    std::string codingClassName() const override { return "TestRefuser"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override { coder.encodeBool("refuse", true); }
    // The flag was written as true, so this returns false and refuses. An archive without the key
    // would be accepted, since an absent bool reads as false.
    bool initWithCoder(platform::KeyedUnarchiver& coder) override { return !coder.decodeBool("refuse"); }
};

// Never registered.
class Stranger : public platform::Coding {
public:
    std::string codingClassName() const override { return "TestStranger"; }
    void encodeWithCoder(platform::KeyedArchiver&) const override {}
    bool initWithCoder(platform::KeyedUnarchiver&) override { return true; }
};

inline void registerTestClasses() {
    platform::CodingRegistry::registerClass<Leaf>("TestLeaf", {"NSObject"});
    platform::CodingRegistry::registerClass<Node>("TestNode", {"NSObject"});
    // Ancestors go nearest first; the archive lists them after the class's own name.
    platform::CodingRegistry::registerClass<SubNode>("TestSubNode", {"TestNode", "NSObject"});
    platform::CodingRegistry::registerClass<Refuser>("TestRefuser", {"NSObject"});
}

// TestSubNode is not named here because TestNode among its ancestors lets it in.
inline const std::vector<std::string> kAllowed = {"TestNode", "TestLeaf", "TestRefuser"};

}  // namespace archive_test
