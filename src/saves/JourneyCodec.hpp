#pragma once
// The file form of a journey. A fixed 64-byte header leads: the magic "VLRJRNY\0", the format
// version, the lengths of the compressed body and of the document inside it, and a BLAKE2b-256
// checksum over the header's first 32 bytes and the body. The body is the journey as a CBOR
// document (nlohmann-json), compressed with Brotli.
//
// Decoding trusts nothing: sizes are checked against fixed limits before any memory is reserved
// for them, then the checksum, the document's depth, every number (finite, in its range), every
// record's fields and the references between records. Any failure gives the reason in words and
// no journey.
#include "src/saves/JourneyData.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

struct JourneyLimits {
    static constexpr std::uint32_t kFormatVersion = 1;
    static constexpr std::size_t kHeaderBytes = 64;
    static constexpr std::uint64_t kMaxFileBytes = 64ull << 20;
    static constexpr std::uint64_t kMaxDocumentBytes = 256ull << 20;
    static constexpr std::size_t kMaxDepth = 32;
    static constexpr std::size_t kMaxCitizens = 65536;
    static constexpr std::size_t kMaxSites = 65536;
    static constexpr std::size_t kMaxWorkshops = 4096;
    static constexpr std::size_t kMaxText = 4096;
};

// Encodes a snapshot (Brotli quality `quality`, 0 to 11).
std::string encodeJourney(const JourneyData& journey, int quality = 5);

struct DecodedJourney {
    std::optional<JourneyData> journey;
    std::string error;  // why there is none
};
DecodedJourney decodeJourney(std::string_view file);

// The pieces of the file form, for tests that build hostile files: the CBOR document of a
// journey, and a whole file around any document (with a correct checksum).
std::string journeyDocument(const JourneyData& journey);
std::string journeyFileAround(std::string_view document, std::uint32_t formatVersion = JourneyLimits::kFormatVersion,
                              int quality = 5);

} // namespace game
