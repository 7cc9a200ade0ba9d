#include "tests/layers/LayerRules.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace layers {

namespace {

// Rank of the layer a project path lies in; -1 for folders outside the game's layers (tests,
// tools, bench may include anything below them).
int rank(const std::string& path) {
    static const std::pair<const char*, int> layers[] = {{"engine/", 0}, {"state/", 1}, {"src/", 2}, {"host/", 3}};
    for (const auto& [prefix, r] : layers)
        if (path.rfind(prefix, 0) == 0) return r;
    return -1;
}

bool mayIncludeGl(const std::string& path) {
    return path.rfind("engine/render/", 0) == 0 || path.rfind("engine/platform/", 0) == 0 || rank(path) < 0;
}

bool isGlHeader(const Include& inc) {
    return inc.target.rfind("epoxy/", 0) == 0 || inc.target.rfind("GL/", 0) == 0 || inc.target.rfind("GLES", 0) == 0 ||
           inc.target == "SDL_opengl.h" || inc.target == "SDL2/SDL_opengl.h";
}

} // namespace

std::vector<Include> parseIncludes(const std::string& text) {
    static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> out;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool inComment = false;
    while (std::getline(in, line)) {
        ++number;
        // Directives inside block comments are not includes.
        if (inComment) {
            const auto end = line.find("*/");
            if (end == std::string::npos) continue;
            inComment = false;
            line = line.substr(end + 2);
        }
        std::smatch m;
        if (std::regex_search(line, m, directive)) out.push_back({number, m[2].str(), m[1].str() == "<"});
        const auto open = line.rfind("/*");
        if (open != std::string::npos && line.find("*/", open) == std::string::npos) inComment = true;
    }
    return out;
}

std::vector<Violation> checkLayers(const std::vector<SourceFile>& files) {
    std::vector<Violation> out;
    std::map<std::string, const SourceFile*> byPath;
    for (const auto& f : files) byPath[f.path] = &f;
    for (const auto& [path, file] : byPath) {
        const int from = rank(path);
        for (const Include& inc : file->includes) {
            if (isGlHeader(inc) && !mayIncludeGl(path))
                out.push_back({path, inc.line, "GL header <" + inc.target + "> outside engine/render and engine/platform"});
            const int to = inc.angled ? -1 : rank(inc.target);
            if (from >= 0 && to > from)
                out.push_back({path, inc.line, "upward include of \"" + inc.target + "\" (a lower layer must not know a higher one)"});
        }
    }
    // Cycles: depth-first search over quoted includes of project files; each cycle is reported
    // once, at the include that closes it.
    enum class Mark { None, Open, Done };
    std::map<std::string, Mark> marks;
    std::vector<std::pair<std::string, int>> stack;  // file and the line of its include being followed
    std::set<std::string> reported;
    std::function<void(const std::string&)> visit = [&](const std::string& path) {
        marks[path] = Mark::Open;
        for (const Include& inc : byPath.at(path)->includes) {
            if (inc.angled || !byPath.count(inc.target)) continue;
            const Mark m = marks[inc.target];
            if (m == Mark::Open) {
                std::string chain;
                auto start = std::find_if(stack.begin(), stack.end(), [&](const auto& e) { return e.first == inc.target; });
                for (auto it = start; it != stack.end(); ++it) chain += it->first + " -> ";
                chain += path + " -> " + inc.target;
                if (reported.insert(chain).second) out.push_back({path, inc.line, "include cycle: " + chain});
            } else if (m == Mark::None) {
                stack.push_back({path, inc.line});
                visit(inc.target);
                stack.pop_back();
            }
        }
        marks[path] = Mark::Done;
    };
    for (const auto& [path, file] : byPath)
        if (marks[path] == Mark::None) visit(path);
    return out;
}

std::string format(const Violation& v) { return v.path + ":" + std::to_string(v.line) + ": " + v.message; }

} // namespace layers
