#pragma once
// The shared manager of the user styles.

class kivStylesManager {
public:
    static void saveStyles();
};
