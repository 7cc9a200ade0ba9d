// The entry document, its stylesheet, the two logos and the interface font.
#include "tools/assetgen/Output.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace assetgen {

namespace {

// The game's code is native, so the document loads no script: it names the icon and the
// stylesheet and leaves the body empty for the game's root.
constexpr std::string_view kIndex = R"(<!doctype html>
<html lang="en">
  <head>
    <meta charset="UTF-8" />
    <link rel="icon" type="image/svg+xml" href="/vellorian.svg" />
    <meta name="viewport" content="width=device-width, initial-scale=1.0" />
    <title>Vellorian</title>
    <link rel="stylesheet" href="/assets/index-BxgDlfDk.css">
  </head>
  <body>
  </body>
</html>
)";

// The adjacent literals join into one line of CSS with a single newline at the end. The family
// name in the :root and button,a rules has to match the name in @font-face, and the font URL there
// has to match the key under which generateDocuments stores the font. If either differs, text
// falls back to Inter and the families after it.
constexpr std::string_view kCss =
    ":root{font-family:Neohellenic-Regular,Inter,Avenir,Helvetica,Arial,sans-serif;font-size:1rem;"
    "line-height:1.5rem;font-weight:400;font-synthesis:none;text-rendering:optimizeLegibility;"
    "-webkit-font-smoothing:antialiased;-moz-osx-font-smoothing:grayscale;-webkit-text-size-adjust:100%}"
    "*{user-select:none;-webkit-user-select:none}"
    "html,body,#root{width:100%;height:100%;overflow:hidden;margin:0;padding:0}"
    "body{background:#000000;color:#fff}"
    "button,a{font-size:1rem;line-height:1.5rem;text-decoration:none;font-family:Neohellenic-Regular,Inter,Avenir,Helvetica,Arial,sans-serif}"
    "canvas{flex:1 1 auto}"
    "p,h1,h2,h3{margin:0;padding:0}"
    "@font-face{font-family:Neohellenic-Regular;src:url(/assets/GFSNeohellenic-Regular-KP7VRfJk.ttf) format(\"truetype\");"
    "font-weight:400;font-style:normal}\n";

// The window icon: a laurel wreath round a V on imperial red.
constexpr std::string_view kIcon = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <circle cx="32" cy="32" r="31" fill="#7a1020" stroke="#d4af37" stroke-width="2"/>
  <g fill="#d4af37">
    <ellipse cx="14" cy="36" rx="3" ry="6" transform="rotate(-30 14 36)"/>
    <ellipse cx="12" cy="26" rx="3" ry="6" transform="rotate(-10 12 26)"/>
    <ellipse cx="16" cy="46" rx="3" ry="6" transform="rotate(-55 16 46)"/>
    <ellipse cx="50" cy="36" rx="3" ry="6" transform="rotate(30 50 36)"/>
    <ellipse cx="52" cy="26" rx="3" ry="6" transform="rotate(10 52 26)"/>
    <ellipse cx="48" cy="46" rx="3" ry="6" transform="rotate(55 48 46)"/>
  </g>
  <path d="M21 18 L29 18 L32 38 L35 18 L43 18 L34 48 L30 48 Z" fill="#f6ecd0"/>
</svg>
)svg";

// A second mark, not referenced by the document: a column capital.
constexpr std::string_view kMark = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="64" viewBox="0 0 48 64">
  <rect x="4" y="4" width="40" height="6" rx="1" fill="#cfc2a0"/>
  <path d="M6 10 Q2 16 8 18 L40 18 Q46 16 42 10 Z" fill="#b9a97f"/>
  <rect x="12" y="18" width="24" height="38" fill="#e3d8bb"/>
  <g stroke="#b9a97f" stroke-width="2"><line x1="17" y1="20" x2="17" y2="54"/><line x1="24" y1="20" x2="24" y2="54"/><line x1="31" y1="20" x2="31" y2="54"/></g>
  <rect x="8" y="56" width="32" height="6" rx="1" fill="#cfc2a0"/>
</svg>
)svg";

} // namespace

// Stores the four text documents first and the font last, so a font failure throws after the texts
// are already on disk. The keys repeat the paths used in kIndex and kCss, so renaming an asset
// means changing both places.
void generateDocuments(Output& out, const std::filesystem::path& fontFile) {
    out.put("/index.html", kIndex);
    out.put("/assets/index-BxgDlfDk.css", kCss);
    out.put("/vellorian.svg", kIcon);
    out.put("/vellorian-mark.svg", kMark);
    // Opening does not throw on failure; it only sets failbit, which is tested after the read.
    // Binary mode keeps the font's bytes free of newline translation.
    std::ifstream font(fontFile, std::ios::binary);
    // The extra parentheses around the first iterator stop this line from being parsed as a
    // function declaration.
    const Bytes bytes((std::istreambuf_iterator<char>(font)), std::istreambuf_iterator<char>());
    // The buffer iterators bypass the stream's state flags, so this test mainly sees the result of
    // opening: a failed open sets failbit without eofbit and throws here.
    if (!font.good() && !font.eof()) throw std::runtime_error("cannot read the font " + fontFile.string());
    // Catches a file that opened but holds too little: 1023 bytes stop the run, 1024 pass.
    if (bytes.size() < 1024) throw std::runtime_error("the font " + fontFile.string() + " is missing or empty");
    out.put("/assets/GFSNeohellenic-Regular-KP7VRfJk.ttf", bytes);
}

} // namespace assetgen
