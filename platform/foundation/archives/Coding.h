#pragma once
// Classes that travel in keyed archives, and the table that turns an archived class name
// back into an instance.
//
// Decoding a record: the unarchiver looks its class name up here, checks it against the
// caller's allowed classes, constructs an empty instance through the factory, registers it
// (so back references to it resolve), then calls initWithCoder on it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class KeyedArchiver;
class KeyedUnarchiver;

// What the caller of an archiver or unarchiver hands to the records being coded (the
// records find their owner through it, for instance a store that decodes diagrams).
// Records that need it dynamic_cast it to the interface they know.
class CoderDelegate {
public:
    virtual ~CoderDelegate() = default;
};

class Coding {
public:
    virtual ~Coding() = default;

    // The archived class name ("$classname"), e.g. "kivProcess".
    virtual std::string codingClassName() const = 0;
    // The class and its ancestors, most derived first ("$classes"). The default takes the
    // chain registered for codingClassName(), or the name followed by "NSObject".
    virtual std::vector<std::string> codingClassChain() const;

    // Writes this record's keys.
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
    // Fills this freshly constructed record from its keys. Returning false makes the record
    // decode as nothing (references to it read as null). A record that finds its keys
    // unusable can also fail the whole archive through coder.failWithError().
    virtual bool initWithCoder(KeyedUnarchiver& coder) = 0;
};

// The process's table of archivable classes. It describes code, not state: entries are the
// same in every test, so it is not cleared between tests. Registering a name again
// replaces its entry.
class CodingRegistry {
public:
    using Factory = std::function<std::shared_ptr<Coding>()>;
    struct Entry {
        std::string name;
        std::vector<std::string> chain;  // name first, then ancestors
        Factory factory;
    };

    // chain: the ancestors after the name (e.g. {"kivObject", "NSObject"}); the name itself
    // is put first.
    static void registerClass(const std::string& name, std::vector<std::string> ancestors, Factory factory);

    // Convenience: registers T, constructed with its default constructor (or T::create()
    // when the class provides one, as records made in two phases do).
    template <class T>
    static void registerClass(const std::string& name, std::vector<std::string> ancestors) {
        registerClass(name, std::move(ancestors), []() -> std::shared_ptr<Coding> {
            if constexpr (requires { T::create(); })
                return T::create();
            else
                return std::make_shared<T>();
        });
    }

    // The entry for a class name, or nullptr when none is registered. Safe from any thread.
    static std::shared_ptr<const Entry> find(const std::string& name);
};

}  // namespace platform
