#include "engine/core/LeakCheck.hpp"

// GCC announces AddressSanitizer with a macro, clang through __has_feature; either brings the leak
// checker along.
#if defined(__SANITIZE_ADDRESS__)
#define VELLORIAN_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VELLORIAN_LEAK_CHECKER 1
#endif
#endif

#ifdef VELLORIAN_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace core {

void checkLeaksBeforeFastExit() {
#ifdef VELLORIAN_LEAK_CHECKER
    // Runs at most once per process, and ends it (with the checker's exit code) when it finds a leak.
    __lsan_do_leak_check();
#endif
}

} // namespace core
