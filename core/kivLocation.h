#pragma once
// Class-wide registry of kivLocation records.

class kivLocation {
public:
    static void saveLocations();
};
