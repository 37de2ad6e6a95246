#pragma once
// Renders a map region into an image off the main thread, with the same drawing as the map
// view; the completion gets the image (or an error) on the main loop. A snapshotter runs
// one snapshot at a time; cancel() drops the answer of one under way.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/files/Image.h"
#include "platform/services/maps/MapDrawing.h"

namespace platform::services {

struct MapSnapshotOptions {
    CoordinateRegion region{{0, 0}, {180, 360}};
    MapType mapType = MapType::Standard;
    Size size{256, 256};
    double scale = 1;
    std::vector<MapScene::Pin> pins;
    std::shared_ptr<TileSource> tiles;
};

class MapSnapshotter : public std::enable_shared_from_this<MapSnapshotter> {
public:
    using Completion = std::function<void(const std::optional<Image>& image, const std::string& error)>;

    static std::shared_ptr<MapSnapshotter> make(MapSnapshotOptions options) {
        return std::shared_ptr<MapSnapshotter>(new MapSnapshotter(std::move(options)));
    }
    const MapSnapshotOptions& options() const { return options_; }

    void start(Completion completion);
    void cancel() { cancelled_ = true; }
    bool isLoading() const { return loading_; }

    // The drawing itself, on the calling thread.
    static std::optional<Image> render(const MapSnapshotOptions& options);

private:
    explicit MapSnapshotter(MapSnapshotOptions options) : options_(std::move(options)) {}
    MapSnapshotOptions options_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> loading_{false};
};

}  // namespace platform::services
