#pragma once
// Everything package loading shares for the whole run: the in-memory resources, one worker for
// inflating and decoding, and the texture cache. The App owns one and hands its context to the
// scenes that read packages.
#include "src/packages/MemoryResources.hpp"
#include "src/packages/PackageLoader.hpp"
#include "src/packages/TextureCache.hpp"

namespace game {

class PackageServices {
public:
    PackageServices(core::EventLoop& loop, core::HostCommands& host, const assets::AssetSource* embedded = nullptr,
                    archive::ArchiveLimits limits = {})
        : textures_(loop, resources_, workers_, embedded), context_{loop, host, resources_, workers_, textures_, limits} {}

    PackageContext& context() { return context_; }
    MemoryResources& resources() { return resources_; }
    TextureCache& textures() { return textures_; }
    // Blocks until the worker is idle; its results then wait on the event loop. For tests and benchmarks.
    void waitForWorkers() { workers_.waitIdle(); }

private:
    MemoryResources resources_;
    // Jobs hold only weak links to the cache and loaders, so the cache may go first; the worker then
    // finishes the job it runs and stops, and what it posts finds nobody.
    assets::WorkerPool workers_{1};
    TextureCache textures_;
    PackageContext context_;
};

} // namespace game
