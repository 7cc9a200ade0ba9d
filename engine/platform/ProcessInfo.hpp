#pragma once
// Facts about the running process that only the operating system knows.
#include <cstdint>
#include <optional>

namespace platform {

// Memory the process holds in RAM now (resident set), in bytes; nothing where the system does not say.
std::optional<std::uint64_t> residentMemoryBytes();

} // namespace platform
