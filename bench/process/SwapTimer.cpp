// Preloaded into the game by the frame-trace scripts (LD_PRELOAD): writes the wall-clock time in
// nanoseconds of every buffer swap, one a line, to the file named by VELLORIAN_SWAP_TRACE. The
// game thread swaps once a frame, so the gaps between lines are its frames as the player sees
// them, stalls included, measured the same way for any program that swaps through SDL.
#include <SDL2/SDL.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static const Swap next = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    static std::FILE* const out = [] {
        const char* path = std::getenv("VELLORIAN_SWAP_TRACE");
        return path ? std::fopen(path, "w") : nullptr;
    }();
    if (next) next(window);
    if (!out) return;
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    std::fprintf(out, "%lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
    std::fflush(out);
}
