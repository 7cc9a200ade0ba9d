// Checks the include rules over the project's sources; prints each broken rule as
// "file:line: message" and exits 1 when there is any. Usage: layer_check <project root>
#include "tests/layers/LayerRules.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: layer_check <project root>\n";
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<layers::SourceFile> files;
    // Folders that do not exist are skipped, so a partial tree can be checked. Files under tools/
    // have no layer rank and can therefore only break the include cycle rule.
    for (const char* top : {"engine", "state", "src", "host", "tools"}) {
        if (!fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".hpp" && ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            // The rules compare prefixes such as "src/", so paths must be relative to the root and
            // use '/' on every platform.
            files.push_back({fs::relative(entry.path(), root).generic_string(), layers::parseIncludes(text.str())});
        }
    }
    // Directory iteration has no fixed order; checkLayers sorts by path, which keeps the output
    // stable.
    const auto violations = layers::checkLayers(files);
    for (const auto& v : violations) std::cout << layers::format(v) << "\n";
    std::cout << files.size() << " files checked, " << violations.size() << " broken include rule(s)\n";
    // 1 means broken rules, while 2 above means wrong usage, so a calling script can tell them
    // apart.
    return violations.empty() ? 0 : 1;
}
