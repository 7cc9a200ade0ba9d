#pragma once
// Writes small ZIP archives for the installer tests, including the kinds of entries it must refuse.
#include <filesystem>
#include <string>
#include <vector>

namespace update_test {

struct ZipEntry {
    std::string name;      // as stored; a trailing '/' makes a folder
    std::string content;   // file bytes, or a link's target
    unsigned mode = 0644;  // Unix mode bits with the type (0120777 is a symbolic link)
    // False: the entry carries no Unix attributes at all, as Windows zip tools write it.
    bool unixMode = true;
};

void writeZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries);
std::string readFile(const std::filesystem::path& file);

} // namespace update_test
