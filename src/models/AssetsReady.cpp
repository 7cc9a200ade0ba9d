/*
 * Subscribes to each handle still pending and runs check whenever one settles; check calls build_
 * once all are ready.
 */
#include "src/models/AssetsReady.hpp"

#include <algorithm>

namespace game {

AssetsReady::AssetsReady(std::vector<assets::TextureHandle> textures, std::vector<assets::ModelHandle> models,
                         std::function<void()> build)
    : textures_(std::move(textures)), models_(std::move(models)), build_(std::move(build)) {
    auto wait = [this](auto& handle) {
        if (handle->state() == assets::LoadState::Pending) waits_.push_back(handle->whenSettled([this] { check(); }));
    };
    for (auto& t : textures_) wait(t);
    for (auto& m : models_) wait(m);
    // Covers assets that have already loaded, and empty lists, for which all_of is true: build_
    // then runs before the constructor returns.
    check();
}

bool AssetsReady::failed() const {
    auto bad = [](const auto& h) { return h->failed(); };
    return std::any_of(textures_.begin(), textures_.end(), bad) || std::any_of(models_.begin(), models_.end(), bad);
}

void AssetsReady::check() {
    if (built_) return;
    auto isReady = [](const auto& h) { return h->ready(); };
    // A failed handle is not ready, so one failure keeps build_ from running.
    if (!std::all_of(textures_.begin(), textures_.end(), isReady) || !std::all_of(models_.begin(), models_.end(), isReady))
        return;
    // Set before build_ runs, so ready() is already true inside it and a further check returns
    // early.
    built_ = true;
    waits_.clear();
    if (build_) build_();
}

} // namespace game
