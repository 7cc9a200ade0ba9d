/*
 * Builds an archive with libzip, one entry at a time, and reads whole files back as bytes. libzip
 * only records the additions at first and writes the archive when it is closed. A failed open, add
 * or close is thrown as std::runtime_error.
 */
#include "tests/host/update/ZipFixture.hpp"

#include <zip.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace update_test {

void writeZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) throw std::runtime_error("cannot create " + file.string());
    for (const auto& e : entries) {
        zip_int64_t index;
        if (!e.name.empty() && e.name.back() == '/') {
            index = zip_dir_add(zip, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The final 0 leaves the bytes owned by the entry; they are read at zip_close, so
            // `entries` must stay unchanged until then.
            zip_source_t* source = zip_source_buffer(zip, e.content.data(), e.content.size(), 0);
            index = zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            // A successful add takes over the source; after a failed one it still belongs to this
            // function.
            if (index < 0) zip_source_free(source);
        }
        if (index < 0) throw std::runtime_error(std::string("cannot add ") + e.name + ": " + zip_strerror(zip));
        if (!e.unixMode) {
            // MS-DOS attributes: 0x10 marks a folder, nothing else is recorded.
            const zip_uint32_t dos = e.name.back() == '/' ? 0x10 : 0;
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_DOS, dos);
            continue;
        }
        // A mode without type bits gets them from the name: 0644 on "a.txt" becomes 0100644,
        // stored as 0x81A40000 because Unix modes sit in the upper 16 bits.
        const unsigned mode = (e.mode & S_IFMT) ? e.mode : (e.mode | (e.name.back() == '/' ? S_IFDIR : S_IFREG));
        zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(mode) << 16);
    }
    if (zip_close(zip) != 0) throw std::runtime_error("cannot write " + file.string());
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string readFile(const std::filesystem::path& file) {
    std::stringstream s;
    s << std::ifstream(file, std::ios::binary).rdbuf();
    return s.str();
}

} // namespace update_test
