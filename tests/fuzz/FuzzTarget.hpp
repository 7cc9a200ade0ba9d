#pragma once
// Every fuzz target in this folder defines the libFuzzer entry point below. The same source is built
// twice: with clang's -fsanitize=fuzzer by scripts/fuzz.sh, and by the normal compiler with
// ReplayMain.cpp, which feeds it every file of the target's corpus as a regression check in the test run.
//
// A target returns 0 and aborts (through FUZZ_CHECK) when a property of the parser does not hold, so a
// broken invariant is a finding just like a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)
