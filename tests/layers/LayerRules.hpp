#pragma once
// The include rules of the source tree: layers depend only downward (engine < state < src < host),
// GL headers are included only by engine/render and engine/platform, and no two project files
// include each other through any chain. Each broken rule is reported with the file and line of
// the include that breaks it.
#include <string>
#include <vector>

namespace layers {

struct Include {
    int line = 0;
    std::string target;  // as written: "engine/core/Log.hpp" or <epoxy/gl.h>
    bool angled = false;
};

struct SourceFile {
    std::string path;  // relative to the project root, '/' separated
    std::vector<Include> includes;
};

struct Violation {
    std::string path;
    int line = 0;
    std::string message;
};

// The #include directives of a file's text.
std::vector<Include> parseIncludes(const std::string& text);

// Every broken rule among `files`, in path and line order (cycles after the per-file rules).
std::vector<Violation> checkLayers(const std::vector<SourceFile>& files);

// "path:line: message", the form compilers use, so editors can jump to it.
std::string format(const Violation& v);

} // namespace layers
