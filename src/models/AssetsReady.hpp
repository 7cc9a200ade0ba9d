#pragma once
// Waits for a unit's models and textures: calls `build` once, on the game thread, when every one of
// them has loaded (at once when they already have). A failed load leaves the unit not ready for good
// (the loader has logged it); nothing is drawn in its place.
#include "engine/assets/AssetLoader.hpp"

#include <functional>
#include <vector>

namespace game {

class AssetsReady {
public:
    AssetsReady(std::vector<assets::TextureHandle> textures, std::vector<assets::ModelHandle> models,
                std::function<void()> build);
    AssetsReady(const AssetsReady&) = delete;
    AssetsReady& operator=(const AssetsReady&) = delete;

    bool ready() const { return built_; }
    bool failed() const;

private:
    void check();

    std::vector<assets::TextureHandle> textures_;
    std::vector<assets::ModelHandle> models_;
    std::function<void()> build_;
    std::vector<core::Connection> waits_;
    bool built_ = false;
};

} // namespace game
