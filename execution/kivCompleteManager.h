#pragma once
// The single completion manager: collects diagrams that complete or fail while it is enabled.

class kivCompleteManager {
public:
    static kivCompleteManager& sharedManager();
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool v);

private:
    bool enabled_ = true;
};
