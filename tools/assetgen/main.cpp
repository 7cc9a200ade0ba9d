// assetgen: writes every data asset of the embedded table under its key, the manifest that the
// table's packer reads, and the terrain package. Deterministic: fixed seeds, no clock, no
// randomness from the machine, so the same generator always writes the same bytes.
//
//   assetgen <output root> <package file> <font file> [family...]
//
// Families (default: all): world cliff cypress closeterrain tiles sounds documents.
#include "tools/assetgen/AssetKeys.hpp"
#include "tools/assetgen/Output.hpp"

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <vector>

namespace {

struct Family {
    std::string name;
    std::function<void()> run;
};

int writeManifest(const assetgen::Output& out) {
    const auto written = out.written();
    std::ofstream manifest(out.root() / "manifest.tsv", std::ios::trunc);
    int missing = 0;
    for (const auto& k : assetgen::kAssetKeys) {
        if (!written.count(std::string(k.key))) {
            std::fprintf(stderr, "assetgen: no file was generated for %.*s\n", int(k.key.size()), k.key.data());
            ++missing;
        }
        manifest << k.key << '\t' << k.contentType << '\t' << k.key.substr(1) << '\n';
    }
    return missing;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: assetgen <output root> <package file> <font file> [family...]\n");
        return 2;
    }
    assetgen::Output out{std::filesystem::path(argv[1])};
    const std::filesystem::path package = argv[2], font = argv[3];
    std::set<std::string> only(argv + 4, argv + argc);

    const std::vector<Family> families = {
        {"world", [&] { assetgen::generateWorld(out); }},
        {"cliff", [&] { assetgen::generateCliff(out); }},
        {"closeterrain", [&] { assetgen::generateCloseTerrain(out, package); }},
        {"cypress", [&] { assetgen::generateCypress(out); }},
        {"tiles", [&] { assetgen::generateTiles(out); }},
        {"sounds", [&] { assetgen::generateSounds(out); }},
        {"documents", [&] { assetgen::generateDocuments(out, font); }},
    };
    // Two families at a time: each also fills its big buffers on all cores, and the encoders
    // (JPEG, PNG, Draco) are single-threaded, so pairing keeps both cores busy.
    std::vector<std::future<void>> running;
    try {
        for (const auto& f : families) {
            if (!only.empty() && !only.count(f.name)) continue;
            running.push_back(std::async(std::launch::async, [&f] {
                const auto t0 = std::chrono::steady_clock::now();
                f.run();
                const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                std::printf("assetgen: %-12s %6.2f s\n", f.name.c_str(), s);
            }));
            if (running.size() == 2) {
                running.front().get();
                running.erase(running.begin());
            }
        }
        for (auto& r : running) r.get();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    if (!only.empty()) return 0;
    return writeManifest(out) == 0 ? 0 : 1;
}
