/*
 * Compresses a triangle mesh with Draco and wraps the result in a self-contained glTF document.
 * The flat arrays first become a Draco mesh, which is encoded to a byte buffer and then decoded
 * again. The JSON takes its counts and bounds from the decoded copy and its payload from the
 * encoded bytes. Attribute unique ids tie the source mesh, the decoded mesh and the JSON together.
 */
#include "tools/assetgen/GltfWriter.hpp"

#include <draco/compression/decode.h>
#include <draco/compression/encode.h>
#include <draco/mesh/mesh.h>
#include <nlohmann/json.hpp>

#include "engine/core/Base64.hpp"

#include <limits>
#include <algorithm>
#include <span>
#include <stdexcept>

namespace assetgen {

namespace {

// Copies a flat float array into a new attribute and returns its id in the mesh. The identity
// mapping makes point i use value i, so each attribute needs one value per vertex.
int addAttribute(draco::Mesh& mesh, draco::GeometryAttribute::Type type, const std::vector<float>& data,
                 int components) {
    const std::size_t n = data.size() / components;
    draco::GeometryAttribute ga;
    ga.Init(type, nullptr, static_cast<std::int8_t>(components), draco::DT_FLOAT32, false,
            sizeof(float) * components, 0);
    const int id = mesh.AddAttribute(ga, true, static_cast<std::uint32_t>(n));
    draco::PointAttribute* att = mesh.attribute(id);
    for (std::size_t i = 0; i < n; ++i)
        att->SetAttributeValue(draco::AttributeValueIndex(static_cast<std::uint32_t>(i)), &data[i * components]);
    return id;
}

// The positions set the point count. An absent normal or texture array gives the id -1, which
// encodeGltf uses to leave that attribute out.
std::unique_ptr<draco::Mesh> buildMesh(const MeshData& m, int& posId, int& nrmId, int& uvId) {
    auto mesh = std::make_unique<draco::Mesh>();
    const std::size_t n = m.positions.size() / 3;
    mesh->set_num_points(static_cast<std::uint32_t>(n));
    posId = addAttribute(*mesh, draco::GeometryAttribute::POSITION, m.positions, 3);
    nrmId = m.normals.empty() ? -1 : addAttribute(*mesh, draco::GeometryAttribute::NORMAL, m.normals, 3);
    uvId = m.texcoords.empty() ? -1 : addAttribute(*mesh, draco::GeometryAttribute::TEX_COORD, m.texcoords, 2);
    mesh->SetNumFaces(m.indices.size() / 3);
    // Takes three indices per face and ignores an incomplete group at the end. Each index must be
    // below the point count.
    for (std::size_t f = 0; f < m.indices.size() / 3; ++f) {
        draco::Mesh::Face face;
        for (int c = 0; c < 3; ++c) face[c] = draco::PointIndex(m.indices[f * 3 + c]);
        mesh->SetFace(draco::FaceIndex(static_cast<std::uint32_t>(f)), face);
    }
    return mesh;
}

std::pair<std::vector<float>, std::vector<float>> bounds3(const draco::PointAttribute& att, const draco::Mesh& mesh) {
    // The start values are inverted so that the first point replaces both. lowest() is needed for
    // the maximum because min() is the smallest positive float and would hide negative
    // coordinates.
    std::vector<float> lo(3, std::numeric_limits<float>::max()), hi(3, std::numeric_limits<float>::lowest());
    float v[3];
    for (draco::PointIndex i(0); i < mesh.num_points(); ++i) {
        // Reads through the point-to-value mapping, since points of a decoded mesh may share one
        // stored value.
        att.GetMappedValue(i, v);
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], v[c]);
            hi[c] = std::max(hi[c], v[c]);
        }
    }
    return {lo, hi};
}

} // namespace

std::string encodeGltf(const MeshData& m) {
    int posId, nrmId, uvId;
    auto mesh = buildMesh(m, posId, nrmId, uvId);

    draco::Encoder enc;
    // More bits mean finer steps over the attribute's range: 16 bits over 100 units give steps of
    // about 0.0015. The 14 bits for texture coordinates split a 0 to 1 range into steps of a
    // quarter texel on a 4096-pixel map.
    enc.SetAttributeQuantization(draco::GeometryAttribute::POSITION, m.positionBits);
    enc.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, 10);
    enc.SetAttributeQuantization(draco::GeometryAttribute::TEX_COORD, 14);
    // Speeds run from 0, smallest output, to 10, fastest. Both encoding and decoding use the
    // middle.
    enc.SetSpeedOptions(5, 5);
    enc.SetEncodingMethod(m.edgebreaker ? draco::MESH_EDGEBREAKER_ENCODING : draco::MESH_SEQUENTIAL_ENCODING);
    draco::EncoderBuffer buffer;
    if (auto st = enc.EncodeMeshToBuffer(*mesh, &buffer); !st.ok())
        throw std::runtime_error("Draco encoding of " + m.nodeName + " failed: " + st.error_msg_string());

    // Counts and bounds come from the decoded mesh, so the accessors describe exactly what a reader gets.
    draco::DecoderBuffer in;
    // The decoder reads straight from the encoded buffer, so that buffer must stay alive and
    // unchanged.
    in.Init(buffer.data(), buffer.size());
    draco::Decoder dec;
    auto decoded = dec.DecodeMeshFromBuffer(&in);
    if (!decoded.ok()) throw std::runtime_error("Draco round trip of " + m.nodeName + " failed");
    // The decoded result keeps ownership; this reference is valid only while it lives.
    const draco::Mesh& out = *decoded.value();

    using nlohmann::json;
    json attributes = json::object(), dracoAttrs = json::object(), accessors = json::array();
    auto addAccessor = [&](const char* name, int attId, int components, bool bounds) {
        // Looks the attribute up by unique id because its position in the decoded mesh may differ
        // from the source. The same id goes into the extension's attribute table, where a reader
        // uses it to find the data.
        const draco::PointAttribute* att = out.GetAttributeByUniqueId(mesh->attribute(attId)->unique_id());
        // No bufferView is given, because the values come out of the compressed stream.
        json a = {{"componentType", 5126}, {"count", out.num_points()}, {"type", components == 3 ? "VEC3" : "VEC2"}};
        if (bounds) {
            auto [lo, hi] = bounds3(*att, out);
            a["min"] = lo;
            a["max"] = hi;
        }
        // The index is taken before the push. With all attributes present the order is POSITION 0,
        // NORMAL 1, TEXCOORD_0 2 and the triangle indices 3; without normals, TEXCOORD_0 becomes
        // 1.
        attributes[name] = accessors.size();
        accessors.push_back(a);
        dracoAttrs[name] = mesh->attribute(attId)->unique_id();
    };
    // glTF requires min and max for positions, so only this accessor carries bounds.
    addAccessor("POSITION", posId, 3, true);
    if (nrmId >= 0) addAccessor("NORMAL", nrmId, 3, false);
    if (uvId >= 0) addAccessor("TEXCOORD_0", uvId, 2, false);
    const std::size_t indices = accessors.size();
    accessors.push_back({{"componentType", 5125}, {"count", out.num_faces() * 3}, {"type", "SCALAR"}});

    const auto* data = reinterpret_cast<const std::uint8_t*>(buffer.data());
    // The JSON library reads a brace list as an object when every element is a pair starting with
    // a string, and as an array otherwise. The extra brace level around scenes, nodes, meshes and
    // primitives is what makes them arrays. Both byteLength values count the compressed bytes, not
    // the longer base64 text.
    const json gltf = {
        {"asset", {{"version", "2.0"}, {"generator", "Vellorian assetgen"}}},
        {"extensionsUsed", {"KHR_draco_mesh_compression"}},
        {"extensionsRequired", {"KHR_draco_mesh_compression"}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes", {{{"name", m.nodeName}, {"mesh", 0}}}},
        {"meshes", {{{"name", m.nodeName},
                     {"primitives", {{{"attributes", attributes}, {"indices", indices}, {"mode", 4},
                                      {"extensions", {{"KHR_draco_mesh_compression",
                                                       {{"bufferView", 0}, {"attributes", dracoAttrs}}}}}}}}}}},
        {"accessors", accessors},
        {"bufferViews", {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", buffer.size()}}}},
        {"buffers", {{{"byteLength", buffer.size()},
                      {"uri", "data:application/octet-stream;base64," +
                                  core::base64Encode(std::span<const std::uint8_t>(data, buffer.size()))}}}},
    };
    return gltf.dump();
}

} // namespace assetgen
