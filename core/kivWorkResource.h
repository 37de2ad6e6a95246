#pragma once
// Class-wide registry of kivWorkResource records.

class kivWorkResource {
public:
    static void saveResources();
};
