/* Preloaded into the game by cpu_share.sh: appends the time at which each buffer swap returns
 * (CLOCK_MONOTONIC, nanoseconds, one a line) to the file named by VELLORIAN_SWAP_TIMES. The
 * difference of two lines is a frame as the player sees it, timed the same way for any program
 * that swaps through SDL. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;

void SDL_GL_SwapWindow(SDL_Window* window) {
    static void (*real)(SDL_Window*);
    static FILE* out;
    static int opened;
    if (!real) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    if (!opened) {
        const char* path = getenv("VELLORIAN_SWAP_TIMES");
        opened = 1;
        out = path ? fopen(path, "w") : NULL;
        /* The game ends without running exit handlers: every line goes out as it is written. */
        if (out) setvbuf(out, NULL, _IOLBF, 0);
    }
    if (out) {
        struct timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        fprintf(out, "%lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
    }
}
