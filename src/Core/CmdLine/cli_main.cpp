/*
 * Runs a program's body and turns every way it can end into an exit status. `cli_main` wraps a run
 * function so that breaks are checked and parser errors go through `handling_parser_error`.
 * `run_main` first opens any missing standard streams, then `run_to_status` keeps the ANSI
 * handling alive for the whole run, flushes standard output on every path and maps exceptions to
 * statuses.
 */
#include "Core/CmdLine/cli_main.hpp"

#include <cstdio>
#include <iostream>

#include "Core/CmdLine/ansi_output.hpp"
#include "Core/CmdLine/colors.hpp"
#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/Inspect/exception_report.hpp"
#include "Core/errors.hpp"
#include "Core/interrupt.hpp"
#include "Platform/Os/standard_streams.hpp"

namespace core::cmdline {

RunFunction cli_main(RunFunction func, ExceptionLogger exception_logger) {
    return [func = std::move(func), exception_logger](const std::vector<std::string>& args) {
        core::install_interrupt_handler();
        platform::Value result;
        handling_parser_error(
            [&] {
                result = func(args);
                // A break that arrived where nothing was checking still ends the run as one.
                core::check_interrupt();
            },
            exception_logger);
        return result;
    };
}

namespace {

// `ansi` is a local, so it is destroyed on return, after the last write of whichever branch ran.
int run_to_status(const std::function<void()>& run) {
    const auto ansi = enable_ansi_handling();
    const auto flush = [] {
        std::cout.flush();
        std::fflush(stdout);
    };
    try {
        run();
        flush();
        return 0;
    } catch (const core::ExitRequest& request) {
        flush();
        return request.status;
    } catch (const core::UserBreak&) {
        // In debug mode a user break is treated like any other error: it falls through to the full
        // report and status 3.
        if (!debug_ctx().debug()) {
            std::cout << red(platform::Value("User break")) << "\n";
            flush();
            return 1;
        }
        flush();
        std::cerr << core::inspect::unhandled_error_report(std::current_exception());
    } catch (...) {
        flush();
        std::cerr << core::inspect::unhandled_error_report(std::current_exception());
    }
    std::cerr.flush();
    return UNEXPECTED_ERROR_STATUS;
}

}  // namespace

int run_main(const std::function<void()>& run) {
    // Before anything opens a file: a closed standard stream's descriptor would go to it.
    platform::os::open_missing_standard_streams();
    const int status = run_to_status(run);
    core::interrupt_cleanup_finished();
    return status;
}

}  // namespace core::cmdline
