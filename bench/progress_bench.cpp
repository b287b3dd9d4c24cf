// Draws a progress bar the way the programs do, for the pseudo-terminal checks and for timing.
//
//   progress_bench show <steps> [lasting]   echo a line, run a bar of <steps> advances one
//                                           indentation level deep, echo a line
//   progress_bench time <advances>          time <advances> advances of one bar
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "velkor/detail/vq/echo.hpp"
#include "velkor/detail/vq/progress_ctx.hpp"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: progress_bench show <steps> [lasting] | time <advances>\n");
        return 2;
    }
    const std::string mode = argv[1];
    const long long steps = std::atoll(argv[2]);
    if (mode == "show") {
        vq::echo("before");
        {
            const auto level = vq::echo_indent().scope();
            platform::term::ProgressSettings settings;
            if (argc > 3 && std::string(argv[3]) == "lasting") settings.transient = false;
            const vq::ProgressScope bar = vq::progress_ctx("Decompressing...", steps, settings);
            for (long long i = 0; i < steps; ++i) bar.advance(1);
        }
        vq::echo("after");
        return 0;
    }
    if (mode == "time") {
        std::size_t draws = 0;
        const auto start = std::chrono::steady_clock::now();
        {
            const vq::ProgressScope bar = vq::progress_ctx("Timing...", steps);
            for (long long i = 0; i < steps; ++i) bar.advance(1);
            draws = bar.display() ? bar.display()->draw_count() : 0;
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "progress_bench: %lld advances in %.1f ms (%.1f ns each), %zu draws\n", steps, ms,
                     ms * 1e6 / static_cast<double>(steps), draws);
        return 0;
    }
    std::fprintf(stderr, "progress_bench: unknown mode %s\n", mode.c_str());
    return 2;
}
