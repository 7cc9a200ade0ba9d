// The generated assets as the executable embeds them: every key with its content type, and every
// entry a file of the declared format and size.
#include "engine/assets/Image.hpp"
#include "engine/assets/Model.hpp"
#include "host/assettable/AssetTable.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <turbojpeg.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const host::AssetTable& table() { return host::AssetTable::instance(); }

// Reads one entry for the tests below. An absent key is recorded as a failure without ending the
// test, and the caller gets an empty vector, so callers that read at fixed offsets check the size
// first.
std::vector<std::uint8_t> entry(std::string_view key) {
    auto f = table().read(key);
    EXPECT_TRUE(f) << key;
    return f ? std::move(f->bytes) : std::vector<std::uint8_t>{};
}

// PNG headers and font files store the highest byte first: 00 00 10 00 reads as 4096.
std::uint32_t be32(const std::uint8_t* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
// WAV headers store the lowest byte first: 44 AC 00 00 reads as 44100.
std::uint32_t le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

TEST(EmbeddedAssets, EveryKeyIsPresentWithItsContentType) {
    // The keys are matched as exact text, including the part before the extension, so an asset
    // that is generated under another name fails here until its row is changed.
    const std::pair<const char*, const char*> expected[] = {
        {"/assets/mainmenucliff_Normal-CTBqz8nE.png", "image/png"},
        {"/assets/regiontheme-CLHZc3el.wav", "audio/x-wav"},
        {"/assets/world_01b-DwRYGxcn.gltf", "application/octet-stream"},
        {"/assets/grass3_128_normal-DjXY5JK9.png", "image/png"},
        {"/assets/cypresstree_00c-DTT0QiDb.gltf", "application/octet-stream"},
        {"/assets/maincliff-Bnq6fqMR.gltf", "application/octet-stream"},
        {"/assets/grass3_128-BQGHsxFl.png", "image/png"},
        {"/assets/world_01b_Normal-CK1PCR1e.png", "image/png"},
        {"/assets/index-BxgDlfDk.css", "text/css"},
        {"/assets/Material.001_Normal-CWlgXGLt.png", "image/png"},
        {"/assets/GFSNeohellenic-Regular-KP7VRfJk.ttf", "application/font-sfnt"},
        {"/assets/mainmenucliff_AO-BlAMXWOD.png", "image/png"},
        {"/assets/grass2_128-BkF0SK80.png", "image/png"},
        {"/assets/stage-worldloop-CUOOADeR.wav", "audio/x-wav"},
        {"/assets/marble-darkgreen-D46t2rlS.png", "image/png"},
        {"/assets/world_01b_AO-DJnfNIeK.png", "image/png"},
        {"/assets/world_01b_Albedo-DzqBMgyE.jpg", "image/jpeg"},
        {"/assets/Material.001_AO-CHgD3xve.png", "image/png"},
        {"/assets/mainmenucliff_Albedo-u4wL1cFc.jpg", "image/jpeg"},
        {"/assets/1024_terrain-DEvFFDVJ.gltf", "application/octet-stream"},
        {"/index.html", "text/html"},
        {"/assets/stage-regionloop-Z_jh7GgU.wav", "audio/x-wav"},
        {"/assets/grass2_128_normal-r6BEGK6_.png", "image/png"},
        {"/assets/Material.001_Albedo-BFX48ARt.jpg", "image/jpeg"},
    };
    for (const auto& [key, type] : expected) {
        const host::AssetEntry* e = table().find(key);
        // Ends the test on a null entry, because the next line reads through the pointer.
        ASSERT_NE(e, nullptr) << key;
        EXPECT_EQ(e->contentType, type) << key;
    }
    // Besides those, the two logos at the root of the key space.
    std::size_t logos = 0;
    for (const auto& e : table().entries())
        if (e.contentType == "image/svg+xml") {
            ++logos;
            // The search starts at 1 to skip the leading slash. "/vellorian.svg" has no other,
            // while a key under "/assets/" has its second slash at index 7.
            EXPECT_EQ(e.key.find('/', 1), std::string_view::npos) << e.key;
        }
    EXPECT_EQ(logos, 2u);
    // With 24 keys listed and two logos the table must hold 26 entries. This is what catches an
    // extra entry, since the loop above only shows that the listed ones exist.
    EXPECT_EQ(table().entries().size(), std::size(expected) + 2);
    // The entry document is served for the root, the empty path and unknown keys.
    for (const char* path : {"/", "", "/assets/unknown-00000000.png"}) {
        const auto f = table().serve(path);
        ASSERT_TRUE(f) << path;
        EXPECT_EQ(f->contentType, "text/html");
    }
}

TEST(EmbeddedAssets, EveryEntryDecompressesToItsDeclaredSize) {
    for (const auto& e : table().entries()) {
        // read unpacks the stream, so going through the whole table shows that each entry can be
        // read, whatever its type.
        const auto f = table().read(e.key);
        ASSERT_TRUE(f) << e.key;
        EXPECT_EQ(f->bytes.size(), e.rawSize) << e.key;
    }
}

TEST(EmbeddedAssets, PngsHaveTheirSizesAndColourTypes) {
    struct Case { const char* key; std::uint32_t side; int colourType; };  // 2 RGB, 3 palette
    const Case cases[] = {
        {"/assets/mainmenucliff_Normal-CTBqz8nE.png", 4096, 2}, {"/assets/mainmenucliff_AO-BlAMXWOD.png", 4096, 2},
        {"/assets/world_01b_Normal-CK1PCR1e.png", 4096, 2},     {"/assets/world_01b_AO-DJnfNIeK.png", 4096, 2},
        {"/assets/Material.001_Normal-CWlgXGLt.png", 512, 2},   {"/assets/Material.001_AO-CHgD3xve.png", 512, 2},
        {"/assets/grass3_128-BQGHsxFl.png", 128, 2},            {"/assets/grass3_128_normal-DjXY5JK9.png", 128, 2},
        {"/assets/grass2_128-BkF0SK80.png", 128, 3},            {"/assets/grass2_128_normal-r6BEGK6_.png", 128, 3},
        {"/assets/marble-darkgreen-D46t2rlS.png", 1024, 3},
    };
    for (const Case& c : cases) {
        const auto b = entry(c.key);
        // The 8-byte signature and the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4 checksum)
        // make 33 bytes, enough for the fixed offsets read below.
        ASSERT_GE(b.size(), 33u) << c.key;
        // IHDR has to be the first chunk: its type stands at 12, after the signature and the
        // chunk's length. The width follows at 16, the height at 20, the bit depth at 24 and the
        // colour type at 25.
        ASSERT_EQ(std::memcmp(b.data() + 12, "IHDR", 4), 0) << c.key;
        EXPECT_EQ(be32(b.data() + 16), c.side) << c.key;
        EXPECT_EQ(be32(b.data() + 20), c.side) << c.key;
        EXPECT_EQ(b[24], 8) << c.key;  // bit depth
        EXPECT_EQ(b[25], c.colourType) << c.key;
        // A correct header says nothing about the pixel data, so the image is decoded as well and
        // its width compared with the header's.
        const auto img = assets::decodePng(b);
        ASSERT_TRUE(std::holds_alternative<assets::Image>(img)) << c.key;
        EXPECT_EQ(std::get<assets::Image>(img).width, int(c.side)) << c.key;
    }
}

TEST(EmbeddedAssets, JpegsHaveTheirSizesAndThreeComponents) {
    struct Case { const char* key; int side; };
    const Case cases[] = {{"/assets/world_01b_Albedo-DzqBMgyE.jpg", 8192},
                          {"/assets/mainmenucliff_Albedo-u4wL1cFc.jpg", 8192},
                          {"/assets/Material.001_Albedo-BFX48ARt.jpg", 512}};
    // One decompressor serves the header reads of all three files.
    tjhandle tj = tjInitDecompress();
    for (const Case& c : cases) {
        const auto b = entry(c.key);
        int w = 0, h = 0, sub = 0, space = 0;
        // Only the header is parsed for each file. An 8192 x 8192 image at three bytes a pixel
        // would take about 201 million bytes once decoded.
        ASSERT_EQ(tjDecompressHeader3(tj, b.data(), b.size(), &w, &h, &sub, &space), 0) << c.key;
        EXPECT_EQ(w, c.side) << c.key;
        EXPECT_EQ(h, c.side) << c.key;
        // YCbCr is the colour space with three components. A greyscale or CMYK file would report
        // another value.
        EXPECT_EQ(space, TJCS_YCbCr) << c.key;
    }
    tjDestroy(tj);
    // One full decode, of the small one, to show the stream is whole.
    const auto img = assets::decodeJpeg(entry("/assets/Material.001_Albedo-BFX48ARt.jpg"));
    ASSERT_TRUE(std::holds_alternative<assets::Image>(img));
}

// What the sound test needs from a WAV file. The zeros stay when the header or the format chunk is
// not found, and then the expected values do not match. The samples are interleaved: left, right,
// left, right.
struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<std::int16_t> samples;
};

// Walks the chunks by their sizes instead of assuming fixed positions, so other chunks before or
// between "fmt " and "data" are stepped over.
Wav parseWav(const std::vector<std::uint8_t>& b) {
    Wav w;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) return w;
    // Goes on only while a whole chunk header, a 4-byte name and a 4-byte size, is left to read.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = le32(b.data() + at + 4);
        const std::uint8_t* body = b.data() + at + 8;
        // A chunk that claims more bytes than the file has ends the walk before its body is
        // touched. What was read up to then is returned.
        if (at + 8 + size > b.size()) break;
        if (!std::memcmp(b.data() + at, "fmt ", 4) && size >= 16) {
            // Format at 0, channels at 2, rate at 4 and bits per sample at 14. The byte rate and
            // block size between them are not needed.
            w.format = le16(body); w.channels = le16(body + 2); w.rate = int(le32(body + 4)); w.bits = le16(body + 14);
        } else if (!std::memcmp(b.data() + at, "data", 4)) {
            // Two bytes make one sample, and an odd last byte is left out. The copy below keeps
            // the file's byte order, so it gives the right values on a little-endian machine.
            w.samples.resize(size / 2);
            std::memcpy(w.samples.data(), body, w.samples.size() * 2);
        }
        // Chunks start at even positions: one of 5 bytes takes 8 + 5 and a padding byte, 14 in
        // all. Without the last term the walk would lose its place after an odd chunk.
        at += 8 + size + (size & 1);
    }
    return w;
}

TEST(EmbeddedAssets, SoundsArePcmStereoLoopsOfTheirLengthsWithoutAClick) {
    struct Case { const char* key; double seconds; };
    const Case cases[] = {{"/assets/regiontheme-CLHZc3el.wav", 22.0},
                          {"/assets/stage-worldloop-CUOOADeR.wav", 58.7},
                          {"/assets/stage-regionloop-Z_jh7GgU.wav", 56.6}};
    for (const Case& c : cases) {
        const Wav w = parseWav(entry(c.key));
        EXPECT_EQ(w.format, 1) << c.key;
        EXPECT_EQ(w.channels, 2) << c.key;
        EXPECT_EQ(w.rate, 44100) << c.key;
        EXPECT_EQ(w.bits, 16) << c.key;
        // A frame is one sample for each of the two channels, so playing time is counted in frames
        // and not in samples.
        const std::size_t frames = w.samples.size() / 2;
        // The tolerance of 0.01 seconds is 441 frames at this rate.
        EXPECT_NEAR(frames / 44100.0, c.seconds, 0.01) << c.key;
        // More than a second of sound must be present before going on, because the lines below
        // index the last frame and the 99th percentile and need a list of steps that is not empty.
        ASSERT_GT(frames, 44100u);
        // The step from the last frame back to the first must be no bigger than the steps the
        // sound takes anyway (its 99th percentile): a click would stand far above them.
        for (int ch = 0; ch < 2; ++ch) {
            // The channels are measured separately. Neighbouring values in the file belong to
            // different channels, so their difference would say nothing about a click.
            std::vector<int> steps;
            for (std::size_t i = 1; i < frames; ++i)
                steps.push_back(std::abs(w.samples[i * 2 + ch] - w.samples[(i - 1) * 2 + ch]));
            // Puts at this position the value a full sort would put there, without sorting the
            // rest. With 1000 steps that is index 990, so about one step in a hundred is as large
            // or larger.
            std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
            const int typical = steps[steps.size() * 99 / 100];
            // The jump heard when the loop starts again: from this channel's sample in the last
            // frame to its sample in the first.
            const int wrap = std::abs(w.samples[ch] - w.samples[(frames - 1) * 2 + ch]);
            EXPECT_LE(wrap, typical) << c.key << " channel " << ch;
            // Silence would pass the check above with 0 <= 0, so the typical step must also be
            // above zero.
            EXPECT_GT(typical, 0) << c.key << " is silent";
        }
    }
}

struct ModelCase {
    const char* key;
    const char* node;
    std::size_t vertices, triangles;  // 0: not fixed
    bool normals;
};

TEST(EmbeddedAssets, ModelsAreDracoGltfWithTheirNodesAndCounts) {
    // The world is a grid of 1024 x 1024 vertices, whose 1023 x 1023 cells of two triangles give
    // 2093058. The cypress and the terrain share no vertices between triangles: 3 x 1000 = 3000
    // and 3 x 20930 = 62790.
    const ModelCase cases[] = {
        {"/assets/world_01b-DwRYGxcn.gltf", "world_01", 1024 * 1024, 2093058, false},
        {"/assets/cypresstree_00c-DTT0QiDb.gltf", "instance_mesh", 3000, 1000, true},
        {"/assets/maincliff-Bnq6fqMR.gltf", "instance_mesh", 0, 0, true},
        {"/assets/1024_terrain-DEvFFDVJ.gltf", "1024_heightmap", 62790, 20930, true},
    };
    for (const ModelCase& c : cases) {
        const auto bytes = entry(c.key);
        // Text that is not valid JSON throws here, which fails the test.
        const auto json = nlohmann::json::parse(bytes.begin(), bytes.end());
        EXPECT_EQ(json["asset"]["version"], "2.0") << c.key;
        // The whole array is compared, so a second required extension would fail too.
        EXPECT_EQ(json["extensionsRequired"], nlohmann::json::array({"KHR_draco_mesh_compression"})) << c.key;
        ASSERT_EQ(json["buffers"].size(), 1u) << c.key;
        // rfind from position 0 can match only at the start, so this asks whether the address
        // begins with the prefix. The geometry is thus inside the file, and no second file has to
        // be fetched.
        EXPECT_EQ(json["buffers"][0]["uri"].get<std::string>().rfind("data:application/octet-stream;base64,", 0), 0u);
        // The models carry geometry only. Their textures are entries of their own.
        for (const char* absent : {"materials", "images", "textures"}) EXPECT_FALSE(json.contains(absent)) << c.key;

        const auto decoded = assets::decodeGltf(bytes);
        // The error is fetched for the message only when the assertion fails, which is when the
        // variant holds it.
        ASSERT_TRUE(std::holds_alternative<assets::Model>(decoded)) << std::get<assets::ModelError>(decoded).message;
        const assets::Mesh* mesh = std::get<assets::Model>(decoded).meshOf(c.node);
        ASSERT_NE(mesh, nullptr) << c.key;
        ASSERT_EQ(mesh->primitives.size(), 1u);
        const assets::Primitive& p = mesh->primitives[0];
        if (c.vertices) { EXPECT_EQ(p.vertexCount(), c.vertices) << c.key; }
        if (c.triangles) { EXPECT_EQ(p.triangleCount(), c.triangles) << c.key; }
        // Holds for each model and is the only lower limit on the main cliff, whose counts are not
        // fixed.
        EXPECT_GE(p.triangleCount(), 1000u) << c.key;
        // Normals must be present exactly where the table says so. The world has none, so finding
        // some there fails as well.
        EXPECT_EQ(p.normals.empty(), !c.normals) << c.key;
        // Two values, u and v, for each vertex.
        EXPECT_EQ(p.texcoords.size(), p.vertexCount() * 2) << c.key;
    }
}

// Returns a reference into the model, so the model must be kept in a variable for as long as the
// reference is used. The node must name a mesh of that model.
const assets::Primitive& primitiveOf(const assets::Model& m, const char* node) {
    return m.meshOf(node)->primitives.at(0);
}

// Decodes an embedded model. On failure it records the failure and returns an empty model, in
// which no node can be found.
assets::Model model(const char* key) {
    auto d = assets::decodeGltf(entry(key));
    EXPECT_TRUE(std::holds_alternative<assets::Model>(d));
    return std::holds_alternative<assets::Model>(d) ? std::get<assets::Model>(std::move(d)) : assets::Model{};
}

TEST(EmbeddedAssets, ModelsSpanTheirExtentsOncePlaced) {
    {   // World: at (512, -153, -512), turned pi/2 about x: (x, y, z) -> (x + 512, -z - 153, y - 512).
        const auto m = model("/assets/world_01b-DwRYGxcn.gltf");
        const auto& p = primitiveOf(m, "world_01");
        // The expected values are given as placed in the world, so the offset is added to the
        // mesh's own coordinate: a lowest x of -1023 becomes -511.
        EXPECT_NEAR(p.min[0] + 512, -511, 0.05);
        EXPECT_NEAR(p.max[0] + 512, 512, 0.05);
        EXPECT_NEAR(p.min[1] - 512, -512, 0.05);
        EXPECT_NEAR(p.max[1] - 512, 511, 0.05);
        // Turning the mesh makes height the negative of z, so the largest z is the lowest point:
        // 124.7 below zero gives 124.7 - 153 = -28.3. The smallest z, about -224.1, gives the peak
        // at 71.1.
        EXPECT_NEAR(-p.max[2] - 153, -28.3, 0.05);
        EXPECT_NEAR(-p.min[2] - 153, 71.1, 0.05);
    }
    {   // Cypress: 1.175 tall along +z, base 0.0425 below the origin.
        const auto m = model("/assets/cypresstree_00c-DTT0QiDb.gltf");  // outlives the reference below
        const auto& p = primitiveOf(m, "instance_mesh");
        // The tree is measured in its own coordinates, where z points up, so here the largest z is
        // the top.
        EXPECT_NEAR(p.max[2], 1.175, 0.005);
        EXPECT_NEAR(p.min[2], -0.0425, 0.005);
        EXPECT_LT(p.max[0] - p.min[0], 0.4);  // slim
    }
    {   // Close-up terrain: about 1023 x 1023, heights about -27..22 once turned (height = -z).
        const auto m = model("/assets/1024_terrain-DEvFFDVJ.gltf");
        const auto& p = primitiveOf(m, "1024_heightmap");
        // Only the width is checked, not where the mesh lies, so moving its origin would not fail
        // here.
        EXPECT_NEAR(p.max[0] - p.min[0], 1023, 1.0);
        EXPECT_NEAR(p.max[1] - p.min[1], 1023, 1.0);
        EXPECT_NEAR(-p.max[2], -27, 0.5);
        EXPECT_NEAR(-p.min[2], 22, 0.5);
    }
}

TEST(EmbeddedAssets, DocumentsAndFont) {
    const auto htmlBytes = entry("/index.html");
    const std::string html(htmlBytes.begin(), htmlBytes.end());
    // Each part is looked for anywhere in the page. The last one requires a body that holds
    // nothing but a line break and spaces.
    for (const char* part : {"<html lang=\"en\">", "<meta charset=\"UTF-8\" />",
                             "content=\"width=device-width, initial-scale=1.0\"", "<title>Vellorian</title>",
                             "rel=\"icon\" type=\"image/svg+xml\" href=\"/vellorian.svg\"",
                             "href=\"/assets/index-BxgDlfDk.css\"", "<body>\n  </body>"})
        EXPECT_NE(html.find(part), std::string::npos) << part;
    // The page names this file as its icon, so the key has to exist. The style sheet and the font
    // it refers to are read below under the same names.
    ASSERT_NE(table().find("/vellorian.svg"), nullptr);

    const auto cssBytes = entry("/assets/index-BxgDlfDk.css");
    const std::string css(cssBytes.begin(), cssBytes.end());
    // The parts are compared as exact text, so spaces added after the colons or commas would fail.
    for (const char* part : {"font-family:Neohellenic-Regular,Inter,Avenir,Helvetica,Arial,sans-serif",
                             "url(/assets/GFSNeohellenic-Regular-KP7VRfJk.ttf)", "background:#000000", "user-select:none"})
        EXPECT_NE(css.find(part), std::string::npos) << part;

    const auto font = entry("/assets/GFSNeohellenic-Regular-KP7VRfJk.ttf");
    // Rules out a cut-off font and makes sure that the four bytes read next are there.
    ASSERT_GT(font.size(), 50000u);
    // A font file begins with "OTTO" when its outlines are CFF and with 00 01 00 00 when they are
    // TrueType. Either will do.
    const bool sfnt = !std::memcmp(font.data(), "OTTO", 4) || be32(font.data()) == 0x00010000u;
    EXPECT_TRUE(sfnt);
}

TEST(TerrainPackage, HoldsItsTwoImagesAtTheRoot) {
    int err = 0;
    // The path comes from the build. The archive is opened for reading only, so the test cannot
    // alter the package.
    zip_t* z = zip_open(VELLORIAN_TERRAIN_PACKAGE, ZIP_RDONLY, &err);
    ASSERT_NE(z, nullptr) << VELLORIAN_TERRAIN_PACKAGE;
    // Exactly two entries, and the names looked up below have no folder in front, so both images
    // lie at the root and nothing else is packed with them.
    EXPECT_EQ(zip_get_num_entries(z, 0), 2);
    for (const char* name : {"DefaultMaterial_Albedo.jpg", "1024x1024_normalmap.png"}) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat(z, name, ZIP_FL_ENC_UTF_8, &st), 0) << name;
        // st.size is the unpacked size, so a single read has to fill the buffer completely. A
        // shorter count below means a damaged entry.
        std::vector<std::uint8_t> data(st.size);
        zip_file_t* f = zip_fopen(z, name, 0);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(zip_fread(f, data.data(), data.size()), static_cast<zip_int64_t>(data.size()));
        zip_fclose(f);
        // One is a JPEG and the other a PNG, and both go through the same decoder call without
        // being told the format.
        const auto img = assets::decodeImage(data);
        ASSERT_TRUE(std::holds_alternative<assets::Image>(img)) << name;
        EXPECT_EQ(std::get<assets::Image>(img).width, 1024);
        EXPECT_EQ(std::get<assets::Image>(img).channels, 3);
    }
    zip_close(z);
}

} // namespace

namespace {

// Decodes an embedded image of either format. On failure it records the failure and returns an
// empty image.
assets::Image imageOf(const char* key) {
    auto d = assets::decodeImage(entry(key));
    EXPECT_TRUE(std::holds_alternative<assets::Image>(d)) << key;
    return std::holds_alternative<assets::Image>(d) ? std::get<assets::Image>(std::move(d)) : assets::Image{};
}

// Takes the nearest stored pixel without blending. On a width of 1024, u = 0.5 gives column 512,
// and u = 1 would give 1024, one past the end, so it is held at 1023. v counts down from the first
// row. The image needs at least three channels.
std::array<int, 3> texel(const assets::Image& img, float u, float v) {
    const int x = std::clamp(int(u * img.width), 0, img.width - 1), y = std::clamp(int(v * img.height), 0, img.height - 1);
    const std::uint8_t* p = &img.pixels[(std::size_t(y) * img.width + x) * img.channels];
    return {p[0], p[1], p[2]};
}

// The textures are painted from the same shapes as the meshes: what the mesh puts under the sea is
// blue in the albedo, its peaks are rock or snow, the cypress crown is green and its trunk brown.
TEST(EmbeddedAssets, TexturesMatchTheirModels) {
    {
        const auto m = model("/assets/world_01b-DwRYGxcn.gltf");
        const auto& p = primitiveOf(m, "world_01");
        const auto albedo = imageOf("/assets/world_01b_Albedo-DzqBMgyE.jpg");
        // Both searches start from vertex 0 and keep an index, because the texture coordinates of
        // the vertex found are needed afterwards.
        std::size_t deepest = 0, highest = 0;
        for (std::size_t i = 0; i < p.vertexCount(); ++i) {
            if (p.positions[i * 3 + 2] > p.positions[deepest * 3 + 2]) deepest = i;  // height is -z
            if (p.positions[i * 3 + 2] < p.positions[highest * 3 + 2]) highest = i;
        }
        const auto sea = texel(albedo, p.texcoords[deepest * 2], p.texcoords[deepest * 2 + 1]);
        // Blue must lead red by more than 20, so a nearly grey pixel does not count as sea.
        EXPECT_GT(sea[2], sea[0] + 20) << "the deepest point is not sea blue";
        const auto peak = texel(albedo, p.texcoords[highest * 2], p.texcoords[highest * 2 + 1]);
        // Grey and white have nearly equal red and blue. That alone would also let black through,
        // so the next line asks for some brightness.
        EXPECT_LT(std::abs(peak[0] - peak[2]), 40) << "the highest point is not grey rock or snow";
        EXPECT_GT(peak[0], 100);
    }
    {
        const auto m = model("/assets/cypresstree_00c-DTT0QiDb.gltf");
        const auto& p = primitiveOf(m, "instance_mesh");
        const auto albedo = imageOf("/assets/Material.001_Albedo-BFX48ARt.jpg");
        // Plain sums are enough: the colours compared with each other come from the same vertices,
        // so dividing by their number would change nothing.
        long crown[3] = {0, 0, 0}, trunk[3] = {0, 0, 0};
        for (std::size_t i = 0; i < p.vertexCount(); ++i) {
            const auto t = texel(albedo, p.texcoords[i * 2], p.texcoords[i * 2 + 1]);
            // The tree reaches from about -0.04 to 1.175. Vertices above 0.4 count as crown and
            // those below 0.1 as trunk. Those between get a null pointer and are left out, as the
            // two may mix there.
            long* sum = p.positions[i * 3 + 2] > 0.4f ? crown : (p.positions[i * 3 + 2] < 0.1f ? trunk : nullptr);
            if (sum) for (int c = 0; c < 3; ++c) sum[c] += t[c];
        }
        EXPECT_GT(crown[1], crown[0]) << "crown not green";
        EXPECT_GT(crown[1], crown[2]) << "crown not green";
        EXPECT_GT(trunk[0], trunk[1]) << "trunk not brown";
    }
}

} // namespace
