#pragma once
// Class-wide registry of kivMaterialResource records.

class kivMaterialResource {
public:
    static void saveResources();
};
