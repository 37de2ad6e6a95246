#pragma once
// A typed record attaching an object to another item (assignment, version, usage, ...).
#include <cstdint>
#include <memory>
#include <vector>

class kivObjectLink {
public:
    virtual ~kivObjectLink() = default;
    // The records of an object, in the order the object attaches them.
    static std::vector<std::shared_ptr<kivObjectLink>> loadObjectLinks(uint64_t objectID);
};
