// How long verifying an update package takes: the signature check itself is constant, the cost is
// the BLAKE2b-512 prehash of the file, read from disk in 64 KiB pieces.
#include "engine/net/Minisign.hpp"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

void BM_PrehashInMemory(benchmark::State& state) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(state.range(0)) << 20, 0x5a);
    for (auto _ : state) {
        net::Blake2b512 hash;
        hash.update(data);
        benchmark::DoNotOptimize(hash.finish());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_PrehashInMemory)->Arg(64)->Unit(benchmark::kMillisecond);

// A whole verification of a package file (the file stays in the page cache, as right after download).
void BM_VerifyPackageFile(benchmark::State& state) {
    if (sodium_init() < 0) {
        state.SkipWithError("libsodium");
        return;
    }
    const auto file = std::filesystem::temp_directory_path() / ("bench-package-" + std::to_string(::getpid()));
    const std::vector<char> block(1 << 20, 'p');
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < state.range(0); ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    net::MinisignPublicKey key;
    std::array<std::uint8_t, 64> secret{};
    crypto_sign_keypair(key.key.data(), secret.data());
    net::MinisignSignature signature;  // signed properly, so the run includes both signature checks
    {
        net::Blake2b512 hash;
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> buffer(1 << 16);
        while (in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size())) || in.gcount())
            hash.update(std::span(buffer.data(), static_cast<std::size_t>(in.gcount())));
        const auto prehash = hash.finish();
        crypto_sign_detached(signature.signature.data(), nullptr, prehash.data(), prehash.size(), secret.data());
        signature.trustedComment = "version:0.2.0 file:p.zip";
        std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
        global.insert(global.end(), signature.trustedComment.begin(), signature.trustedComment.end());
        crypto_sign_detached(signature.globalSignature.data(), nullptr, global.data(), global.size(), secret.data());
    }
    for (auto _ : state) {
        if (net::verifyMinisignFile(key, signature, file)) state.SkipWithError("did not verify");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (state.range(0) << 20));
    std::filesystem::remove(file);
}
BENCHMARK(BM_VerifyPackageFile)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
