// The C run-time of Windows has no custom C streams, so the filter works one level lower: the
// descriptor of a standard stream that must lose its colour sequences is pointed at a pipe,
// and a thread copies what arrives there, filtered, to where the stream went before.
// Our headers come first: <windows.h> defines names they declare as macros.
#include "Core/CmdLine/ansi_output.hpp"
#include "Core/CmdLine/color_policy.hpp"
#include "Core/Win/console_mode.hpp"
#include "Core/Win/terminal.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace core::cmdline {
namespace {

std::optional<std::string> env(const wchar_t* name) {
    const wchar_t* value = ::_wgetenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value[0] == L'\0' ? "" : "1");  // only set and not empty matters
}

// One redirected descriptor (1 or 2) and the thread that drains its pipe.
class FilteredDescriptor {
public:
    // Leaves the descriptor alone when any step fails: colour then stays, which is harmless.
    FilteredDescriptor(int fd, AnsiRemoval removal) : fd_(fd) {
        if (::_get_osfhandle(fd) == -1) return;
        int ends[2] = {-1, -1};
        if (::_pipe(ends, 1 << 16, _O_BINARY | _O_NOINHERIT) != 0) return;
        saved_ = ::_dup(fd);
        if (saved_ < 0) {
            ::_close(ends[0]);
            ::_close(ends[1]);
            return;
        }
        // The descriptor keeps its text or binary mode: the pipe receives the bytes the
        // original would have received.
        const int mode = ::_setmode(fd, _O_BINARY);
        std::fflush(fd == 1 ? stdout : stderr);
        if (::_dup2(ends[1], fd) != 0) {
            ::_setmode(fd, mode);
            ::_close(saved_);
            saved_ = -1;
            ::_close(ends[0]);
            ::_close(ends[1]);
            return;
        }
        ::_setmode(fd, mode);
        ::_close(ends[1]);
        // Pointing the descriptor elsewhere closed its handle; the saved copy has its own.
        const HANDLE target = reinterpret_cast<HANDLE>(::_get_osfhandle(saved_));
        const HANDLE source = reinterpret_cast<HANDLE>(::_get_osfhandle(ends[0]));
        reader_fd_ = ends[0];
        drain_ = std::thread([source, target, removal] {
            AnsiStripper stripper(removal);
            char buffer[1 << 14];
            DWORD n = 0;
            while (::ReadFile(source, buffer, sizeof buffer, &n, nullptr) && n > 0) {
                const std::string kept = stripper.feed(std::string_view(buffer, n));
                DWORD written = 0;
                for (std::size_t done = 0; done < kept.size(); done += written) {
                    if (!::WriteFile(target, kept.data() + done, static_cast<DWORD>(kept.size() - done), &written,
                                     nullptr) ||
                        written == 0)
                        return;
                }
            }
        });
    }

    ~FilteredDescriptor() {
        if (saved_ < 0) return;
        std::fflush(fd_ == 1 ? stdout : stderr);
        // Putting the original back closes the pipe's last writing end: the thread sees the end.
        const int mode = ::_setmode(fd_, _O_BINARY);
        ::_dup2(saved_, fd_);
        ::_setmode(fd_, mode);
        drain_.join();  // before the saved handle, which the thread writes to, is closed
        ::_close(saved_);
        ::_close(reader_fd_);
    }

    FilteredDescriptor(const FilteredDescriptor&) = delete;
    FilteredDescriptor& operator=(const FilteredDescriptor&) = delete;

private:
    int fd_;
    int saved_ = -1;
    int reader_fd_ = -1;
    std::thread drain_;
};

}  // namespace

// The Windows console interprets ANSI sequences once virtual-terminal processing is on (the
// console layer restores the mode at exit).
struct AnsiOutputGuard::Impl {
    std::unique_ptr<FilteredDescriptor> out;
    std::unique_ptr<FilteredDescriptor> err;
};

AnsiOutputGuard::AnsiOutputGuard() : impl_(std::make_unique<Impl>()) {
    core::win::init();
    const auto no_color = env(L"NO_COLOR");
    const auto force_color = env(L"FORCE_COLOR");
    stdout_removal_ = ansi_removal(core::win::is_terminal("stdout"), no_color, force_color);
    stderr_removal_ = ansi_removal(core::win::is_terminal("stderr"), no_color, force_color);
    std::cout.flush();
    std::cerr.flush();
    if (stdout_removal_ != AnsiRemoval::none) impl_->out = std::make_unique<FilteredDescriptor>(1, stdout_removal_);
    if (stderr_removal_ != AnsiRemoval::none) impl_->err = std::make_unique<FilteredDescriptor>(2, stderr_removal_);
}

AnsiOutputGuard::~AnsiOutputGuard() {
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    impl_->out.reset();
    impl_->err.reset();
}

std::unique_ptr<AnsiOutputGuard> enable_ansi_handling() { return std::make_unique<AnsiOutputGuard>(); }

}  // namespace core::cmdline
