// glTF decoding: Draco-compressed and plain primitives, and files that must be refused.
#include "engine/assets/Model.hpp"
#include "engine/core/Base64.hpp"
#include "tools/assetgen/GltfWriter.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Two triangles with no shared vertices. The fourth vertex repeats the second in position, normal
// and texture coordinates, so the count of 6 holds only if duplicates are not merged. The last
// vertex has z = 2, which sets the upper bound the test looks for.
assetgen::MeshData quad() {
    assetgen::MeshData m;
    m.nodeName = "instance_mesh";
    m.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 2};
    m.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    m.texcoords = {0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1};
    m.indices = {0, 1, 2, 3, 4, 5};
    return m;
}

// Unwraps a decoded model. An error is recorded as a failure and an empty model returned, so later
// lookups find nothing instead of std::get throwing.
assets::Model ok(std::variant<assets::Model, assets::ModelError> r) {
    if (auto* e = std::get_if<assets::ModelError>(&r)) ADD_FAILURE() << e->message;
    return std::holds_alternative<assets::Model>(r) ? std::get<assets::Model>(std::move(r)) : assets::Model{};
}

TEST(ModelDecode, DracoPrimitiveComesBackWithItsNodeCountsAndBounds) {
    const std::string gltf = assetgen::encodeGltf(quad());
    const auto decoded = assets::decodeGltf(bytesOf(gltf));
    const assets::Model m = ok(decoded);
    ASSERT_NE(m.findNode("instance_mesh"), nullptr);
    EXPECT_EQ(m.meshOf("no such node"), nullptr);
    // Points into m, so m has to outlive it and the primitive taken from it.
    const assets::Mesh* mesh = m.meshOf("instance_mesh");
    ASSERT_NE(mesh, nullptr);
    const assets::Primitive& p = mesh->primitives.at(0);
    EXPECT_EQ(p.vertexCount(), 6u);
    EXPECT_EQ(p.triangleCount(), 2u);
    // Six vertices with three normal components and two texture coordinates each make 18 and 12
    // values.
    EXPECT_EQ(p.normals.size(), 18u);
    EXPECT_EQ(p.texcoords.size(), 12u);
    // Draco may quantise positions, so the bounds are compared with a tolerance instead of
    // exactly.
    EXPECT_NEAR(p.max[2], 2.0f, 1e-3);
    EXPECT_NEAR(p.min[0], 0.0f, 1e-3);
    EXPECT_NEAR(p.max[0], 1.0f, 1e-3);
}

// Builds an uncompressed glTF with its buffer embedded as base64. Positions come first and the
// 16-bit indices follow directly: three vertices and three indices take 36 + 6 = 42 bytes, with
// the index view starting at 36. Indices are not checked here, so callers can also make broken
// files.
std::string plainGltf(const std::vector<float>& positions, const std::vector<std::uint16_t>& indices) {
    std::vector<std::uint8_t> buf(positions.size() * 4 + indices.size() * 2);
    std::memcpy(buf.data(), positions.data(), positions.size() * 4);
    std::memcpy(buf.data() + positions.size() * 4, indices.data(), indices.size() * 2);
    const nlohmann::json j = {
        {"asset", {{"version", "2.0"}}},
        {"nodes", {{{"name", "plain"}, {"mesh", 0}, {"translation", {1, 2, 3}}}}},
        {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}}}}}},
        {"accessors", {{{"bufferView", 0}, {"componentType", 5126}, {"count", positions.size() / 3}, {"type", "VEC3"}},
                       {{"bufferView", 1}, {"componentType", 5123}, {"count", indices.size()}, {"type", "SCALAR"}}}},
        {"bufferViews", {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", positions.size() * 4}},
                         {{"buffer", 0}, {"byteOffset", positions.size() * 4}, {"byteLength", indices.size() * 2}}}},
        {"buffers", {{{"byteLength", buf.size()}, {"uri", "data:application/octet-stream;base64," + core::base64Encode(buf)}}}},
    };
    return j.dump();
}

TEST(ModelDecode, PlainAccessorsDecodeToo) {
    const auto decoded = assets::decodeGltf(bytesOf(plainGltf({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})));
    const assets::Model m = ok(decoded);
    const assets::Node* n = m.findNode("plain");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->translation[1], 2.0f);
    const auto& p = m.meshOf("plain")->primitives.at(0);
    // Stored as 16-bit values in the file, the indices come back widened to 32 bits.
    EXPECT_EQ(p.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    // Element 3 is the x of the second vertex, as each vertex takes three floats.
    EXPECT_EQ(p.positions[3], 1.0f);
}

TEST(ModelDecode, RefusesBrokenOrForeignFiles) {
    std::string draco = assetgen::encodeGltf(quad());
    nlohmann::json j = nlohmann::json::parse(draco);
    // Applies one change to a fresh copy of the parsed model. The original stays intact, so no
    // case inherits the damage of another.
    auto variant = [&](auto change) {
        nlohmann::json copy = j;
        change(copy);
        return copy.dump();
    };
    // Damage the Draco stream itself: keep the base64 valid, scramble the bytes it holds.
    const std::string uri = j["buffers"][0]["uri"];
    const std::string prefix = "data:application/octet-stream;base64,";
    auto raw = *core::base64Decode<std::vector<std::uint8_t>>(std::string_view(uri).substr(prefix.size()));
    // Leaves the first four bytes alone and changes all the rest: a byte of 10 becomes 317, which
    // wraps to 61. No byte maps to itself, because v * 31 + 7 - v is odd and so cannot be a
    // multiple of 256.
    for (std::size_t i = 4; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(raw[i] * 31 + 7);
    const std::string scrambled = prefix + core::base64Encode(raw);

    // Most cases are well-formed JSON with a single fault, so the refusal has to come from
    // checking the glTF content. In the last two, index 3 is one past the three vertices 0 to 2,
    // and two indices do not make a triangle.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not json", "this is not a model"},
        {"json array", "[1, 2, 3]"},
        {"glTF 1.0", variant([](auto& g) { g["asset"]["version"] = "1.0"; })},
        {"unknown required extension", variant([](auto& g) { g["extensionsRequired"].push_back("EXT_unknown"); })},
        {"external buffer", variant([](auto& g) { g["buffers"][0]["uri"] = "model.bin"; })},
        {"bad base64", variant([](auto& g) { g["buffers"][0]["uri"] = "data:application/octet-stream;base64,@@@@"; })},
        {"scrambled draco", variant([&](auto& g) { g["buffers"][0]["uri"] = scrambled; })},
        {"view out of range", variant([](auto& g) {
             // The compressed primitive names its buffer view inside the extension, so this
             // reference needs its own range check.
             g["meshes"][0]["primitives"][0]["extensions"]["KHR_draco_mesh_compression"]["bufferView"] = 7; })},
        {"view outside buffer", variant([](auto& g) { g["bufferViews"][0]["byteLength"] = 1 << 30; })},
        {"wrong type", variant([](auto& g) { g["nodes"][0]["mesh"] = "zero"; })},
        {"index out of range", plainGltf({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 3})},
        {"indices not triangles", plainGltf({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1})},
    };
    for (const auto& [name, text] : cases) {
        const auto r = assets::decodeGltf(bytesOf(text));
        ASSERT_TRUE(std::holds_alternative<assets::ModelError>(r)) << name;
        EXPECT_FALSE(std::get<assets::ModelError>(r).message.empty()) << name;
    }
}

TEST(Base64, RoundTripsAndRejectsMalformedText) {
    // Lengths 0 to 6 cover each remainder modulo 3, and with it no, two and one padding
    // characters. The empty text must decode to an empty result, which is not the same as a failed
    // decode.
    for (std::string s : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
        const std::vector<std::uint8_t> b(s.begin(), s.end());
        const auto back = core::base64Decode<std::vector<std::uint8_t>>(core::base64Encode(b));
        ASSERT_TRUE(back) << s;
        EXPECT_EQ(*back, b) << s;
    }
    // The first three bytes give Zm9v; the leftover b gives two characters and two of padding.
    EXPECT_EQ(core::base64Encode(std::vector<std::uint8_t>{'f', 'o', 'o', 'b'}), "Zm9vYg==");
    // In order: a length that is not a multiple of four, a stray padding character, padding inside
    // a group, a space, padding before the last group, and a lone character, whose 6 bits cannot
    // fill a byte.
    for (const char* bad : {"Zm9", "Zm9v=", "Z=9v", "Zm9v YmFy", "Zg==Zg==", "Z==="})
        EXPECT_FALSE(core::base64Decode(bad)) << bad;
}

} // namespace
