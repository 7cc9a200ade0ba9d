#include "src/packages/PackageLoader.hpp"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <variant>

namespace game {

struct PackageLoader::Reading {
    std::uint64_t id;
    PackageLoaderParams params;  // as they were when the reading started
};

PackageLoader::PackageLoader(PackageContext& context, PackageLoaderParams params)
    : context_(context), params_(std::move(params)), self_(std::make_shared<PackageLoader*>(this)) {
    startReading();
}

PackageLoader::~PackageLoader() = default;

void PackageLoader::setParams(PackageLoaderParams params) {
    const bool again = params.packageName != params_.packageName || params.ext != params_.ext;
    params_ = std::move(params);
    if (again) startReading();
}

void PackageLoader::startReading() {
    auto reading = std::make_shared<const Reading>(Reading{++latest_, params_});
    ++inFlight_;
    std::weak_ptr<PackageLoader*> self = self_;
    auto onError = [self, reading](const std::string& why) {
        if (auto loader = self.lock()) (*loader)->fail(reading, why);
    };
    // Every step below first checks that the loader still exists: a reading outlives its owner
    // harmlessly, and once the owner is gone nothing more is read, inflated or registered.
    auto onBytes = [self, reading](std::vector<std::uint8_t> bytes) {
        auto loader = self.lock();
        if (!loader) return;
        PackageContext& ctx = (*loader)->context_;
        auto archiveBytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
        ctx.workers.submit([loop = &ctx.loop, limits = ctx.limits, self, reading, archiveBytes] {
            auto out = std::make_shared<std::variant<archive::Extracted, archive::ArchiveError>>(
                archive::extractEntries(*archiveBytes, reading->params.assets, limits));
            loop->post([self, reading, out] {
                auto current = self.lock();
                if (!current) return;
                if (auto* e = std::get_if<archive::ArchiveError>(out.get())) (*current)->fail(reading, e->message);
                else (*current)->deliver(reading, std::move(std::get<archive::Extracted>(*out)));
            });
        });
    };
    const std::string file = params_.packageName + "." + params_.ext;
    // Reads `relative` against `directory`; its errors go to `onFailure`.
    auto read = [self, onBytes](std::string relative, int directory, core::HostCommands::OnError onFailure) {
        auto loader = self.lock();
        if (!loader) return;
        (*loader)->context_.host.resolvePath(
            relative, directory,
            [self, onBytes, onFailure](std::string path) {
                auto current = self.lock();
                if (!current) return;
                PackageContext& ctx = (*current)->context_;
                ctx.host.readFileLimited(path, ctx.limits.maxArchiveBytes, onBytes, onFailure);
            },
            onFailure);
    };
    // The program's own packages first; the player's folder only when that file cannot be read.
    read(std::string(kFolder) + file, core::HostCommands::kResourceDirectory,
         [read, file, onError](const std::string& why) {
             read(std::string(kUserFolder) + file, core::HostCommands::kUserDataDirectory,
                  [why, onError](const std::string& userWhy) { onError(why + "; in the player's folder: " + userWhy); });
         });
}

void PackageLoader::fail(const std::shared_ptr<const Reading>& reading, const std::string& error) {
    --inFlight_;
    const auto& p = reading->params;
    spdlog::error("Error loading asset: {}",
                  nlohmann::ordered_json{{"packageName", p.packageName}, {"ext", p.ext}, {"assets", p.assets}, {"error", error}}
                      .dump());
    changed_.emit();
}

void PackageLoader::deliver(const std::shared_ptr<const Reading>& reading, archive::Extracted entries) {
    --inFlight_;
    // An older reading that ends after a newer one started would put back the previous package's
    // entries; only the newest reading's result may stand.
    if (reading->id != latest_) return;
    std::vector<PackageAsset> result;
    std::vector<std::shared_ptr<const MemoryResource>> held;
    result.reserve(entries.size());
    for (auto& entry : entries) {
        if (entry.bytes) {
            auto resource =
                context_.resources.add(reading->params.packageName + "/" + entry.name, std::move(*entry.bytes));
            result.push_back({resource->url(), entry.name});
            held.push_back(std::move(resource));
        } else {
            spdlog::error("Asset not found: {}",
                          nlohmann::ordered_json{{"packageName", reading->params.packageName}, {"asset", entry.name}}.dump());
            result.push_back({"", entry.name});
        }
    }
    result_ = std::move(result);
    held_ = std::move(held);  // the previous reading's entries are released here
    changed_.emit();
}

} // namespace game
