/*
 * Asks the operating system for the process's resident memory, by a different route on each
 * platform.
 */
#include "engine/platform/ProcessInfo.hpp"

#if defined(__linux__)
#include <fstream>
#include <unistd.h>
#elif defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#endif

namespace platform {

std::optional<std::uint64_t> residentMemoryBytes() {
#if defined(__linux__)
    // statm: total pages, then resident pages.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t total = 0, resident = 0;
    if (!(statm >> total >> resident)) return std::nullopt;
    const long page = sysconf(_SC_PAGESIZE);
    // The file counts pages: 2,000 resident pages of 4,096 bytes give 8,192,000. The fixed 4096 is
    // used when sysconf cannot tell the size.
    return resident * static_cast<std::uint64_t>(page > 0 ? page : 4096);
#elif defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return std::nullopt;
    return counters.WorkingSetSize;
#else
    return std::nullopt;
#endif
}

} // namespace platform
