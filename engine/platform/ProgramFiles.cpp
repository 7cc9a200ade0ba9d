/*
 * Wraps the operating system calls for swapping folders, starting programs and finding out how and
 * where this program is installed. Most of the work differs by platform, so each function has a
 * Linux and a Windows branch, and some Windows branches only report that the service is not
 * available. Functions that take `error` write it only on failure. Nothing is kept between calls,
 * so they need no particular order.
 */
#include "engine/platform/ProgramFiles.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>

#if defined(__linux__)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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
    // Both names change places in one step, so at no moment is either missing. Both paths must
    // exist and lie on the same file system, else the call fails and nothing has moved.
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

// Returns as soon as the program has been started; true says nothing about how it runs or ends.
bool launchProgram(const std::filesystem::path& executable, std::string& error) {
#if defined(__linux__)
    const std::string path = executable.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so the message is made from rc and not from
    // errno.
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
    // The quotes keep a path with spaces together as one argument. CreateProcessW may write to the
    // command line, so it needs a buffer of its own.
    std::wstring cmd = L"\"" + executable.wstring() + L"\"";
    if (!CreateProcessW(executable.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        error = "CreateProcess failed with code " + std::to_string(GetLastError());
        return false;
    }
    // Closing the handles does not end the program; it only gives up this process's hold on it.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
#endif
}

std::filesystem::path runningExecutable() {
    std::error_code ec;
#if defined(__linux__)
    // The entry is a link to the running binary, and canonical() follows it to the real path.
    auto path = std::filesystem::canonical("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
#elif defined(_WIN32)
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A result as long as the buffer means the path was cut off, so it is not used.
    if (n == 0 || n >= buffer.size()) return {};
    buffer.resize(n);
    auto path = std::filesystem::canonical(buffer, ec);
    return ec ? std::filesystem::path(buffer) : path;
#endif
}

bool folderIsWritable(const std::filesystem::path& folder) {
#if defined(__linux__)
    // Effective ids, as the later renames will be checked; W_OK includes a read-only mount.
    return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
#elif defined(_WIN32)
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
#endif
}

// Works in two phases under one deadline: read standard output until it closes, then wait for the
// program to end. Only a normal exit with status 0 gives the output. Standard error is not
// captured.
std::optional<std::string> runForOutput(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                        std::chrono::milliseconds timeout, std::string& error) {
#if defined(__linux__)
    int out[2];
    // Close-on-exec keeps both pipe ends out of started programs, except for the copy made as
    // descriptor 1. A stray write end in another child would hold back the end of the output.
    if (pipe2(out, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string path = executable.string();
    // These pointers borrow from `path` and `arguments`, which both stay alive past the spawn.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own write end, or read() would never report that the output has
    // closed.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        error = std::string("cannot start: ") + std::strerror(rc);
        return std::nullopt;
    }
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;  // the deadline is checked above
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // every writer closed: the program ended (or closed its output)
        // Beyond 64 KiB the output is still read but dropped, so the program does not block on a
        // full pipe. The size is tested before appending, so the result can run over by less than
        // one buffer: 65,535 bytes may grow to 69,631.
        if (output.size() < (64u << 10)) output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    if (timedOut) {
        // The waitpid after the kill collects the ended child, which would otherwise remain as a
        // zombie.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        error = "it did not answer within " + std::to_string(timeout.count()) + " ms";
        return std::nullopt;
    }
    // The output is closed; the program ends now or gets the rest of the time to.
    for (;;) {
        // With WNOHANG the call returns 0 while the program still runs, which leaves room to check
        // the deadline.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            error = std::strerror(errno);
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            error = "it did not end within " + std::to_string(timeout.count()) + " ms";
            return std::nullopt;
        }
        // With no descriptors to watch, poll is simply a 5 ms sleep between checks.
        poll(nullptr, 0, 5);
    }
    if (WIFSIGNALED(status)) {
        error = "it was ended by signal " + std::to_string(WTERMSIG(status));
        return std::nullopt;
    }
    // WEXITSTATUS is the program's own exit code, so a program that returns 3 is reported with
    // status 3 and its output is discarded.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "it exited with status " + std::to_string(WEXITSTATUS(status));
        return std::nullopt;
    }
    return output;
#elif defined(_WIN32)
    (void)executable;
    (void)arguments;
    (void)timeout;
    error = "not available on this platform";
    return std::nullopt;
#endif
}

bool installedByPackageManager(const std::filesystem::path& file, const std::string& packageName,
                               const std::filesystem::path& databaseFolder) {
#if defined(__linux__)
    // dpkg keeps one "<package>.list" (or "<package>:<arch>.list") per package, one path a line.
    std::error_code ec;
    // Compared as text with whole lines, so `file` must be spelled exactly as in the list; a
    // relative path or one through a link does not match.
    const std::string wanted = file.string();
    // If the folder cannot be opened, the error code leaves an empty range and the answer is
    // false.
    for (const auto& entry : std::filesystem::directory_iterator(databaseFolder, ec)) {
        const std::string name = entry.path().filename().string();
        // For a package "foo" this takes "foo.list" and "foo:amd64.list" but not "foo-data.list".
        if (name != packageName + ".list" && !(name.starts_with(packageName + ":") && name.ends_with(".list"))) continue;
        std::ifstream list(entry.path());
        for (std::string line; std::getline(list, line);)
            if (line == wanted) return true;
    }
    return false;
#elif defined(_WIN32)
    (void)file;
    (void)packageName;
    (void)databaseFolder;
    return false;
#endif
}

} // namespace platform
