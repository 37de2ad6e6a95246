#pragma once
// The single cloud coordinator of shared folders.
#include <cstdint>
#include <memory>
#include <string>

class kivDiagramm;

// Posted when version sync replaced cached diagrams. User info: for each replaced diagram,
// its identifier in decimal as the key and the replacing std::shared_ptr<kivDiagramm>.
inline constexpr const char* DiagramReplacedNotification = "zendrak.Plenvio:Diagram_replaced";

class kivCloudCoordinator {
public:
    static kivCloudCoordinator& coordinator();
    void syncDiagrams();
    void pauseFilePresenting();
    void activateFilePresenting();
    void diagrammNeedSync(const std::shared_ptr<kivDiagramm>& d);
    // 1 while cloud sharing runs.
    int32_t status() const;
    static int32_t cloudStatus();
    void removeFromCloud(const std::shared_ptr<kivDiagramm>& d);
    // The text of a status code.
    static std::string cloudStatusDescription(int64_t status);

    // The user's cloud switch, kept in the user defaults (absent is off).
    bool isCloudEnabled() const;
    void setIsCloudEnabled(bool on);
    // The versions a shared folder keeps, kept in the user defaults (absent, 0 or below is 10).
    int64_t versionsCount() const;
    void setVersionsCount(int64_t count);
    static constexpr const char* kCloudEnabledKey = "zendrak.Plenvio:icloud_enabled";
    static constexpr const char* kVersionsCountKey = "zendrak.Plenvio:icloud_versions_count";

    // Starts the cloud and its metadata search; stops it.
    void startCloud();
    void stopCloud();
};
