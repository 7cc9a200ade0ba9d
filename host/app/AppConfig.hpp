#pragma once
// The application's fixed configuration: complete at build time, never read from a file or the
// command line, never changed at run time.
#include <array>
#include <cstdint>
#include <string_view>

namespace host {

struct SemanticVersion {
    int major, minor, patch;
    auto operator<=>(const SemanticVersion&) const = default;
};

struct WindowConfig {
    std::string_view label = "main";
    std::string_view startDocument = "index.html";
    std::string_view title = "Vellorian Alpha";
    double width = 800, height = 600;  // logical pixels, whenever the window is not full-screen
    bool centered = false;             // the system places the window
    bool fullscreen = true;            // borderless, on the monitor that holds it, no mode change
    bool resizable = false;
    bool minimizable = true, maximizable = true, closable = true;
    bool maximized = false;
    bool visible = true;
    bool focused = true;
    bool decorations = true;
    bool transparent = false;
    bool alwaysOnTop = false;
    bool contentProtected = false;
    bool skipTaskbar = false;
    std::string_view theme = "";  // empty: follows the system
};

// The update server and the key its packages are signed with are build settings: a build may name
// another server and key (CMake VELLORIAN_UPDATE_HOST / VELLORIAN_UPDATE_PUBLIC_KEY), and an empty
// host turns the check off. A public key is not a secret.
#ifndef VELLORIAN_UPDATE_HOST
#define VELLORIAN_UPDATE_HOST "updates.vellorian.dev"
#endif
#ifndef VELLORIAN_UPDATE_PUBLIC_KEY
// Base64 of the two-line minisign public key (key id 1D3C4B0F874328EA).
#define VELLORIAN_UPDATE_PUBLIC_KEY                                                                    \
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMUQzQzRCMEY4NzQzMjhFQQpSV1RxS0VPSEQwczhIZksy" \
    "eWo1cUNFWmViUDRZVjIxMEpWeWt6dnlrbncxN3FZNitNaUZNYjRpNgo="
#endif

struct UpdaterConfig {
    bool active = true;
    bool dialog = true;
    std::string_view host = VELLORIAN_UPDATE_HOST;
    // The path template, stored percent-encoded.
    std::string_view endpointPath =
        "/vellorian/v1/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D";
    std::string_view publicKey = VELLORIAN_UPDATE_PUBLIC_KEY;
#if defined(_WIN32)
    std::string_view target = "windows";
    std::string_view programFile = "vellorian.exe";
#else
    std::string_view target = "linux";
    std::string_view programFile = "vellorian";
#endif
#if defined(__aarch64__) || defined(_M_ARM64)
    std::string_view arch = "aarch64";
#else
    std::string_view arch = "x86_64";
#endif
    std::string_view windowsInstallMode = "passive";
    // The name of the Debian package that installs the game: its files are the package manager's.
    std::string_view packageName = "vellorian";
};

struct AppConfig {
    std::string_view productName = "Vellorian";
    SemanticVersion version{0, 0, 1};
    std::string_view versionText = "0.0.1";
    std::string_view description = "Vellorian";
    std::string_view author = "the Vellorian team";
    std::string_view identifier = "com.vellorian.vellorian";
    WindowConfig window;
    // "$RESOURCE/**/*": every file at any depth below the resource directory (the executable's folder).
    std::string_view fileReadScope = "$RESOURCE/**/*";
    UpdaterConfig updater;
};

inline constexpr AppConfig kAppConfig{};

// The window icon: 16 x 16 RGBA (1,024 bytes), a small laurel-green "V" on a dark-red disc.
const std::array<std::uint8_t, 16 * 16 * 4>& windowIcon();

} // namespace host
