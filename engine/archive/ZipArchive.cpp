#include "engine/archive/ZipArchive.hpp"

#include <zip.h>

#include <memory>

namespace archive {

namespace {

// The smallest ZIP is its end-of-central-directory record alone. libzip opens a zero-length
// buffer as a new, empty archive; for a package that would hide "this file is not a ZIP".
constexpr std::size_t kMinZipBytes = 22;

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
using FilePtr = std::unique_ptr<zip_file_t, FileCloser>;

ArchiveError fail(ArchiveErrorCode code, std::string message) { return ArchiveError{code, std::move(message)}; }

std::string libzipText(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

std::variant<ZipPtr, ArchiveError> open(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kMinZipBytes) return fail(ArchiveErrorCode::NotAZip, "not a ZIP archive: too short");
    zip_error_t error;
    zip_error_init(&error);
    // freep = 0: the caller keeps the bytes, libzip reads them in place.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) return fail(ArchiveErrorCode::NotAZip, "cannot read the archive: " + libzipText(&error));
    // ZIP_CHECKCONS also compares every local header with the central directory, which catches
    // archives crafted so that two readers would see different contents.
    zip_t* z = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) {
        zip_source_free(source);
        return fail(ArchiveErrorCode::NotAZip, "not a ZIP archive: " + libzipText(&error));
    }
    zip_error_fini(&error);
    return ZipPtr(z);
}

std::variant<std::vector<std::uint8_t>, ArchiveError> inflate(zip_t* z, zip_uint64_t index, const std::string& name,
                                                               const ArchiveLimits& limits) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0) return fail(ArchiveErrorCode::Corrupt, name + ": " + zip_strerror(z));
    constexpr zip_uint64_t need = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    if ((st.valid & need) != need) return fail(ArchiveErrorCode::Corrupt, name + ": incomplete entry header");
    if (st.encryption_method != ZIP_EM_NONE) return fail(ArchiveErrorCode::Encrypted, name + ": entry is encrypted");
    if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)
        return fail(ArchiveErrorCode::UnsupportedMethod,
                    name + ": compression method " + std::to_string(st.comp_method) + " is not stored or deflate");
    if (st.size > limits.maxEntryBytes)
        return fail(ArchiveErrorCode::EntryTooLarge,
                    name + ": declares " + std::to_string(st.size) + " bytes, more than " +
                        std::to_string(limits.maxEntryBytes));

    FilePtr file(zip_fopen_index(z, index, 0));
    if (!file) return fail(ArchiveErrorCode::Corrupt, name + ": " + zip_strerror(z));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(st.size));
    zip_uint64_t got = 0;
    while (got < st.size) {
        const zip_int64_t n = zip_fread(file.get(), out.data() + got, st.size - got);
        if (n < 0) return fail(ArchiveErrorCode::Corrupt, name + ": " + zip_file_strerror(file.get()));
        if (n == 0) break;
        got += static_cast<zip_uint64_t>(n);
    }
    if (got < st.size)
        return fail(ArchiveErrorCode::SizeMismatch,
                    name + ": holds " + std::to_string(got) + " bytes but declares " + std::to_string(st.size));
    // One byte more tells a stream that goes on past its declared size (a lying header or a bomb)
    // from one that ends there; reaching the end is also where libzip checks the CRC.
    std::uint8_t extra = 0;
    const zip_int64_t n = zip_fread(file.get(), &extra, 1);
    if (n > 0)
        return fail(ArchiveErrorCode::SizeMismatch,
                    name + ": inflates past its declared " + std::to_string(st.size) + " bytes");
    if (n < 0) return fail(ArchiveErrorCode::Corrupt, name + ": " + zip_file_strerror(file.get()));
    return out;
}

} // namespace

std::variant<Extracted, ArchiveError> extractEntries(std::span<const std::uint8_t> archive,
                                                     std::span<const std::string> names, const ArchiveLimits& limits) {
    if (archive.size() > limits.maxArchiveBytes)
        return fail(ArchiveErrorCode::ArchiveTooLarge, "archive of " + std::to_string(archive.size()) +
                                                           " bytes is larger than " +
                                                           std::to_string(limits.maxArchiveBytes));
    auto opened = open(archive);
    if (auto* e = std::get_if<ArchiveError>(&opened)) return std::move(*e);
    zip_t* z = std::get<ZipPtr>(opened).get();

    Extracted result;
    result.reserve(names.size());
    for (const std::string& name : names) {
        ExtractedEntry entry{name, std::nullopt};
        // Flags 0: the full path, case-sensitive; an entry in a folder does not answer to its base name.
        const zip_int64_t index = name.empty() ? -1 : zip_name_locate(z, name.c_str(), 0);
        if (index >= 0) {
            auto bytes = inflate(z, static_cast<zip_uint64_t>(index), name, limits);
            if (auto* e = std::get_if<ArchiveError>(&bytes)) return std::move(*e);
            entry.bytes = std::move(std::get<std::vector<std::uint8_t>>(bytes));
        }
        result.push_back(std::move(entry));
    }
    return result;
}

const char* errorCodeName(ArchiveErrorCode code) {
    switch (code) {
    case ArchiveErrorCode::ArchiveTooLarge: return "archive too large";
    case ArchiveErrorCode::NotAZip: return "not a ZIP archive";
    case ArchiveErrorCode::Encrypted: return "encrypted entry";
    case ArchiveErrorCode::UnsupportedMethod: return "unsupported compression";
    case ArchiveErrorCode::EntryTooLarge: return "entry too large";
    case ArchiveErrorCode::SizeMismatch: return "entry size mismatch";
    case ArchiveErrorCode::Corrupt: return "corrupt entry";
    }
    return "archive error";
}

} // namespace archive
