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

// The game's areas, lowest first: an area may include its own files and those of areas of a lower
// rank only, so no two areas can know each other. Areas of one rank are peers that share nothing.
int srcRank(const std::string& path) {
    static const std::pair<const char*, int> areas[] = {
        {"src/clock/", 0},    {"src/audio/", 0},   {"src/packages/", 0}, {"src/models/", 0},
        {"src/view/", 1},     {"src/terrains/", 2}, {"src/hud/", 2},     {"src/loading/", 2},
        {"src/entities/", 2}, {"src/saves/", 3},   {"src/menu/", 4},    {"src/campaigns/", 4},
        {"src/stages/", 5},   {"src/main/", 6}};
    for (const auto& [prefix, r] : areas)
        if (path.rfind(prefix, 0) == 0) return r;
    return -1;
}

std::string srcArea(const std::string& path) { return path.substr(0, path.find('/', 4) + 1); }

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
            if (!inc.angled && inc.target == "engine/render/Renderer.hpp" &&
                (path.rfind("engine/render/gl/", 0) == 0 || path.rfind("engine/render/text/", 0) == 0))
                out.push_back({path, inc.line, "engine/render/gl/ and text/ lie beneath the renderer: they must not include Renderer.hpp"});
            if (from == 2 && to == 2 && !inc.angled && srcArea(path) != srcArea(inc.target)) {
                const int a = srcRank(path), b = srcRank(inc.target);
                if (a < 0 || b < 0)
                    out.push_back({path, inc.line, "src area of \"" + (a < 0 ? path : inc.target) + "\" has no rank (add it to srcRank)"});
                else if (b >= a)
                    out.push_back({path, inc.line, "include of \"" + inc.target + "\" from an area of the same or a lower rank (src areas include only lower ones)"});
            }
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
    // Folder loops: unit A includes from unit B and B, through any chain, from A. A unit is what
    // builds as one library: an engine module, an src area, or one of render's separate libraries
    // (text, headless). Each pair of units in a loop is reported once, at the first include (in path
    // order) from one to the other.
    std::map<std::string, std::map<std::string, std::pair<std::string, int>>> folderEdges;  // from -> to -> first include
    const auto looped = [](const std::string& p) { return p.rfind("engine/", 0) == 0 || p.rfind("src/", 0) == 0; };
    const auto folderOf = [](const std::string& p) {
        for (const char* own : {"engine/render/text/", "engine/render/headless/"})
            if (p.rfind(own, 0) == 0) return std::string(own);
        return p.substr(0, p.find('/', p.find('/') + 1) + 1);
    };
    for (const auto& [path, file] : byPath) {
        if (!looped(path)) continue;
        for (const Include& inc : file->includes) {
            if (inc.angled || !looped(inc.target)) continue;
            const std::string a = folderOf(path), b = folderOf(inc.target);
            if (a != b) folderEdges[a].try_emplace(b, path, inc.line);
        }
    }
    const auto reaches = [&](const std::string& from, const std::string& to) {
        std::set<std::string> seen{from};
        std::vector<std::string> todo{from};
        while (!todo.empty()) {
            const std::string f = todo.back();
            todo.pop_back();
            if (f == to) return true;
            for (const auto& [next, where] : folderEdges[f])
                if (seen.insert(next).second) todo.push_back(next);
        }
        return false;
    };
    std::set<std::set<std::string>> loops;
    for (const auto& [from, tos] : folderEdges)
        for (const auto& [to, where] : tos)
            if (reaches(to, from) && loops.insert({from, to}).second)
                out.push_back({where.first, where.second, "folder loop: " + from + " includes " + to + ", which reaches back to " + from});
    return out;
}

std::string format(const Violation& v) { return v.path + ":" + std::to_string(v.line) + ": " + v.message; }

} // namespace layers
