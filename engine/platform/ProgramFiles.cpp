#include "engine/platform/ProgramFiles.hpp"

#include <cerrno>
#include <cstring>

#if defined(__linux__)
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace platform {

bool exchangeDirectories(const std::filesystem::path& a, const std::filesystem::path& b, std::string& error) {
#if defined(__linux__)
    if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return true;
    error = std::strerror(errno);
    return false;
#elif defined(_WIN32)
    // Windows has no atomic exchange of directories; its installs go through the installer instead.
    (void)a;
    (void)b;
    error = "directory exchange is not available on this platform";
    return false;
#endif
}

bool launchProgram(const std::filesystem::path& executable, std::string& error) {
#if defined(__linux__)
    const std::string path = executable.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        error = std::strerror(rc);
        return false;
    }
    return true;
#elif defined(_WIN32)
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + executable.wstring() + L"\"";
    if (!CreateProcessW(executable.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        error = "CreateProcess failed with code " + std::to_string(GetLastError());
        return false;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
#endif
}

} // namespace platform
