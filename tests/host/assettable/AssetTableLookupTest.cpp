// The lookup rules of the asset table, on a small table built here.
#include "engine/core/Log.hpp"
#include "host/assettable/AssetTable.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compresses text in one call, in the form the table's entries are stored in.
std::vector<std::uint8_t> brotli(std::string_view text) {
    // size goes in as the room available in out and comes back as the length written, which is why
    // out is cut down to it afterwards.
    std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
    out.resize(size);
    return out;
}

// Builds an index and its blob side by side. The streams lie end to end, and each entry records
// where its stream starts, its packed length and its unpacked length.
struct SmallTable {
    std::vector<std::uint8_t> blob;
    std::vector<host::AssetEntry> entries;
    void add(std::string_view key, std::string_view type, std::string_view text) {
        const auto packed = brotli(text);
        // The offset is the blob's length before this stream is appended, so the entry has to be
        // made before the insert below.
        entries.push_back({key, type, blob.size(), static_cast<std::uint32_t>(packed.size()),
                           static_cast<std::uint32_t>(text.size())});
        blob.insert(blob.end(), packed.begin(), packed.end());
    }
};

struct LookupFixture : ::testing::Test {
    // Filled inside the initialiser because table, declared next, is constructed from the entries
    // and the blob and needs them complete.
    SmallTable t = [] {
        SmallTable s;
        s.add("/index.html", "text/html", "<!doctype html>entry");
        s.add("/assets/a b.png", "image/png", "png bytes");
        s.add("/about.html", "text/html", "about page");
        s.add("/guide/index.html", "text/html", "guide page");
        s.add("/assets/tiny-x.js", "text/javascript", "");
        return s;
    }();
    host::AssetTable table{t.entries, t.blob};

    // A lookup that finds nothing gives "<nothing>", so it cannot be confused with a file that is
    // present but empty.
    std::string text(const std::optional<assets::AssetFile>& f) {
        return f ? std::string(f->bytes.begin(), f->bytes.end()) : std::string("<nothing>");
    }
};

TEST_F(LookupFixture, ServesByPathRules) {
    struct Case { const char* path; const char* body; const char* type; bool notice; };
    // The first five paths reach an exact key once an empty path, a left-out leading slash, an
    // escape or a closing slash is dealt with, and log nothing. "/about" is found as "/about.html"
    // and "/guide" as "/guide/index.html", both with a notice. What still matches no key gets the
    // entry document, also with a notice.
    const Case cases[] = {
        {"/", "<!doctype html>entry", "text/html", false},
        {"", "<!doctype html>entry", "text/html", false},
        {"index.html", "<!doctype html>entry", "text/html", false},
        {"/assets/a%20b.png", "png bytes", "image/png", false},
        {"/assets/a%20b.png/", "png bytes", "image/png", false},
        {"/about", "about page", "text/html", true},
        {"/guide", "guide page", "text/html", true},
        {"/guide/", "guide page", "text/html", true},
        {"/assets/missing-12345678.png", "<!doctype html>entry", "text/html", true},
        {"/assets/a b.PNG", "<!doctype html>entry", "text/html", true},  // keys are exact text
    };
    for (const Case& c : cases) {
        // A fresh capture for each path, so the count below belongs to that path alone.
        core::LogCapture log;
        const auto f = table.serve(c.path);
        EXPECT_EQ(text(f), c.body) << c.path;
        ASSERT_TRUE(f) << c.path;
        EXPECT_EQ(f->contentType, c.type) << c.path;
        EXPECT_EQ(log.count("no entry for"), c.notice ? 1u : 0u) << c.path;
    }
}

TEST_F(LookupFixture, ReadTakesExactKeysOnly) {
    EXPECT_EQ(text(table.read("/assets/a b.png")), "png bytes");
    // serve accepts this path and the next one, but read neither decodes escapes nor drops a
    // closing slash.
    EXPECT_FALSE(table.read("/assets/a%20b.png"));
    EXPECT_FALSE(table.read("/assets/a b.png/"));
    EXPECT_FALSE(table.read("/nothing"));
    // An empty file is still a file: the result holds a value whose bytes are empty, unlike the
    // lookups above, which hold none.
    const auto empty = table.read("/assets/tiny-x.js");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes.empty());
}

TEST(AssetTablePercentDecode, DecodesValidEscapesAndKeepsTheRest) {
    struct Case { const char* in; const char* out; };
    // %41 is "A" and %62 is "b". An escape that is cut short or not hexadecimal stays as written.
    // In "%%41" the first sign is followed by "%4", which is no number, so it is kept and decoding
    // resumes at the next character, giving "%A".
    const Case cases[] = {
        {"/a%20b", "/a b"}, {"/%41%62", "/Ab"}, {"/100%", "/100%"}, {"/%4", "/%4"},
        {"/%zz", "/%zz"}, {"/%2F", "//"}, {"/%e2%82%ac", "/\xe2\x82\xac"}, {"%%41", "%A"},
    };
    for (const Case& c : cases) EXPECT_EQ(host::AssetTable::percentDecode(c.in), c.out) << c.in;
}

TEST(AssetTableDamage, DamagedEntriesFailCleanly) {
    SmallTable s;
    s.add("/index.html", "text/html", "entry");
    s.add("/wrong-size.txt", "text/plain", "twelve bytes");
    // The stream unpacks to 12 bytes, so a declared size of 20 must make the read fail even though
    // the stream itself is whole.
    s.entries.back().rawSize = 20;  // declared larger than what the stream holds
    s.add("/garbage.txt", "text/plain", "some text that compresses");
    // This entry was added last, so its stream runs from its offset to the end of the blob, and
    // flipping bits there leaves the other streams alone.
    for (std::size_t i = s.entries.back().offset; i < s.blob.size(); ++i) s.blob[i] ^= 0x5A;
    // The offsets and packed lengths still fit the blob, so construction succeeds and the damage
    // shows only when an entry is read.
    host::AssetTable table(s.entries, s.blob);
    core::LogCapture log;
    EXPECT_FALSE(table.read("/wrong-size.txt"));
    EXPECT_FALSE(table.read("/garbage.txt"));
    EXPECT_EQ(log.count("does not decompress"), 2u);
    EXPECT_TRUE(table.read("/index.html"));
}

TEST(AssetTableDamage, RejectsAnIndexThatDoesNotFitItsBlob) {
    const std::vector<std::uint8_t> blob(10, 0);
    // Offset 8 plus 4 packed bytes ends at 12, beyond the blob's 10.
    const host::AssetEntry outside[] = {{"/a", "text/plain", 8, 4, 4}};
    EXPECT_THROW(host::AssetTable(outside, blob), std::invalid_argument);
    // Both ranges lie within the blob, so the repeated key is the only reason left to refuse this
    // index.
    const host::AssetEntry twice[] = {{"/a", "text/plain", 0, 1, 1}, {"/a", "text/plain", 1, 1, 1}};
    EXPECT_THROW(host::AssetTable(twice, blob), std::invalid_argument);
}

TEST(AssetTableEmpty, AnswersNothingWithoutAnEntryDocument) {
    // An empty index is accepted. The fallback of serve then has no entry document to give, so
    // even the root yields nothing.
    host::AssetTable table({}, {});
    core::LogCapture log;
    EXPECT_FALSE(table.serve("/"));
    EXPECT_FALSE(table.serve("/x"));
}

} // namespace
