/*
 * Turns the bytes of a JSON glTF document into a Model of plain vertex arrays. decodeGltf parses
 * the text and checks the version, then decode loads the buffers, the meshes and last the nodes.
 * Each primitive goes through decodeDraco or decodePlain, and both hand back the same layout,
 * which checkPrimitive and computeBounds then finish. The helpers report bad input by throwing
 * Fail, which decodeGltf turns into a ModelError, so no half-built model is returned. Views are
 * bare pointers into the loaded buffers, which therefore stay alive for the whole of decode.
 */
#include "engine/assets/Model.hpp"

#include "engine/core/Base64.hpp"

#include <draco/compression/decode.h>
#include <draco/mesh/mesh.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <limits>

namespace assets {

// Linear search, so when several nodes share a name the first in file order wins. The pointer
// leads into `nodes` and lasts only until that vector changes.
const Node* Model::findNode(std::string_view name) const {
    for (const Node& n : nodes)
        if (n.name == name) return &n;
    return nullptr;
}

const Mesh* Model::meshOf(std::string_view nodeName) const {
    const Node* n = findNode(nodeName);
    // The range is tested here too, because `nodes` and `meshes` are public and may have been
    // edited since decoding.
    if (!n || n->mesh < 0 || n->mesh >= static_cast<int>(meshes.size())) return nullptr;
    return &meshes[static_cast<std::size_t>(n->mesh)];
}

namespace {

using nlohmann::json;

// Carries a message from any depth of the helpers up to decodeGltf, which adds the "glTF: "
// prefix.
struct Fail {
    std::string message;
};

// Looks up a required member. The test comes first because operator[] on a const json object must
// not be given a missing key. The result refers into the parsed document, so it is valid as long
// as `root` is.
const json& at(const json& j, const char* name) {
    if (!j.is_object() || !j.contains(name)) throw Fail{std::string("missing \"") + name + "\""};
    return j[name];
}

// The index stays signed until it has been checked, so a negative one from the file is refused
// instead of wrapping to a huge position.
const json& item(const json& root, const char* array, std::int64_t index) {
    const json& a = at(root, array);
    if (!a.is_array() || index < 0 || index >= static_cast<std::int64_t>(a.size()))
        throw Fail{std::string(array) + " index out of range"};
    return a[static_cast<std::size_t>(index)];
}

// Decodes the buffers in file order, so that a position in the result equals the "buffer" index
// that buffer views use.
std::vector<std::vector<std::uint8_t>> loadBuffers(const json& root) {
    std::vector<std::vector<std::uint8_t>> buffers;
    if (!root.contains("buffers")) return buffers;
    for (const json& b : root["buffers"]) {
        // Embedded assets carry their buffers inline; a model never reaches out to the file system.
        const std::string uri = b.value("uri", std::string());
        const auto comma = uri.find(',');
        if (uri.rfind("data:", 0) != 0 || comma == std::string::npos || uri.compare(comma - 7, 7, ";base64") != 0)
            throw Fail{"only buffers embedded as base64 data addresses are supported"};
        auto data = core::base64Decode<std::vector<std::uint8_t>>(std::string_view(uri).substr(comma + 1));
        if (!data) throw Fail{"buffer is not valid base64"};
        // Only a shortfall is an error. Extra bytes, such as padding, are kept, and bufferView
        // checks against the real size, not the declared one.
        if (data->size() < b.value("byteLength", std::size_t{0})) throw Fail{"buffer shorter than its byteLength"};
        buffers.push_back(std::move(*data));
    }
    return buffers;
}

// A borrowed range of buffer bytes. From bufferView, a stride of 0 means the file gave none;
// accessorData replaces it with the element size.
struct View {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t stride;
};

View bufferView(const json& root, const std::vector<std::vector<std::uint8_t>>& buffers, std::int64_t index) {
    const json& v = item(root, "bufferViews", index);
    const std::int64_t b = at(v, "buffer").get<std::int64_t>();
    if (b < 0 || b >= static_cast<std::int64_t>(buffers.size())) throw Fail{"buffer index out of range"};
    const auto& data = buffers[static_cast<std::size_t>(b)];
    const std::size_t offset = v.value("byteOffset", std::size_t{0}), length = at(v, "byteLength").get<std::size_t>();
    // Comparing the offset first keeps the subtraction from wrapping, and no sum is formed that
    // could overflow. With 100 bytes, offset 90 and length 20, 20 exceeds the 10 left and the view
    // is refused.
    if (offset > data.size() || length > data.size() - offset) throw Fail{"buffer view lies outside its buffer"};
    return {data.data() + offset, length, v.value("byteStride", std::size_t{0})};
}

// Starts from an inverted box, so the first vertex sets both corners. Both decoders refuse empty
// positions, so the inverted box never survives in a decoded model.
void computeBounds(Primitive& p) {
    p.min = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    p.max = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (std::size_t i = 0; i + 2 < p.positions.size(); i += 3)
        for (int c = 0; c < 3; ++c) {
            p.min[c] = std::min(p.min[c], p.positions[i + c]);
            p.max[c] = std::max(p.max[c], p.positions[i + c]);
        }
}

// Expands one Draco attribute to a flat array with one entry per point, so that all the attributes
// share the point numbering that the faces use.
std::vector<float> dracoAttribute(const draco::Mesh& mesh, int uniqueId, int components) {
    const draco::PointAttribute* att = mesh.GetAttributeByUniqueId(static_cast<std::uint32_t>(uniqueId));
    if (!att) throw Fail{"Draco attribute " + std::to_string(uniqueId) + " missing"};
    if (att->num_components() < components) throw Fail{"Draco attribute has too few components"};
    std::vector<float> out(static_cast<std::size_t>(mesh.num_points()) * components);
    // Holds a whole value with all the attribute's components, of which only the first
    // `components` are copied. An attribute of four read as three loses its last one.
    std::vector<float> value(static_cast<std::size_t>(att->num_components()));
    for (draco::PointIndex i(0); i < mesh.num_points(); ++i) {
        // Points may share a stored value, so the point index has to be mapped to a value index
        // first.
        if (!att->ConvertValue<float>(att->mapped_index(i), static_cast<std::int8_t>(att->num_components()), value.data()))
            throw Fail{"Draco attribute value cannot be read"};
        std::memcpy(&out[static_cast<std::size_t>(i.value()) * components], value.data(), sizeof(float) * components);
    }
    return out;
}

// Reads attributes and indices from the compressed mesh alone; the primitive's own accessors are
// not consulted.
Primitive decodeDraco(const json& root, const std::vector<std::vector<std::uint8_t>>& buffers, const json& ext) {
    const View view = bufferView(root, buffers, at(ext, "bufferView").get<std::int64_t>());
    draco::DecoderBuffer in;
    in.Init(reinterpret_cast<const char*>(view.data), view.size);
    draco::Decoder decoder;
    auto decoded = decoder.DecodeMeshFromBuffer(&in);
    if (!decoded.ok()) throw Fail{"Draco: " + decoded.status().error_msg_string()};
    const draco::Mesh& mesh = *decoded.value();

    Primitive p;
    const json& attrs = at(ext, "attributes");
    auto attr = [&](const char* name, int comps, std::vector<float>& out) {
        // In the extension, the number beside an attribute name is the Draco unique id, not an
        // accessor index as in decodePlain. An absent attribute leaves its array empty.
        if (attrs.contains(name)) out = dracoAttribute(mesh, attrs[name].get<int>(), comps);
    };
    attr("POSITION", 3, p.positions);
    if (p.positions.empty()) throw Fail{"Draco primitive without positions"};
    attr("NORMAL", 3, p.normals);
    attr("TEXCOORD_0", 2, p.texcoords);
    p.indices.resize(static_cast<std::size_t>(mesh.num_faces()) * 3);
    for (draco::FaceIndex f(0); f < mesh.num_faces(); ++f)
        for (int c = 0; c < 3; ++c) p.indices[static_cast<std::size_t>(f.value()) * 3 + c] = mesh.face(f)[c].value();
    return p;
}

constexpr int kFloat = 5126;

// Matrix types end in the failure below, since neither vertex attributes nor indices use them
// here.
int componentsOf(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    throw Fail{"unsupported accessor type " + type};
}

int componentSize(int componentType) {
    switch (componentType) {
    case 5121: return 1;  // unsigned byte
    case 5123: return 2;  // unsigned short
    case 5125: return 4;  // unsigned int
    case kFloat: return 4;
    default: throw Fail{"unsupported component type " + std::to_string(componentType)};
    }
}

// An uncompressed accessor's elements, each `elementSize` bytes, checked against its view.
View accessorData(const json& root, const std::vector<std::vector<std::uint8_t>>& buffers, const json& a,
                  std::size_t elementSize, std::size_t& count) {
    // `count` is also an output: the callers size their arrays by it, after the check below has
    // tied it to the bytes present.
    count = at(a, "count").get<std::size_t>();
    View v = bufferView(root, buffers, at(a, "bufferView").get<std::int64_t>());
    const std::size_t offset = a.value("byteOffset", std::size_t{0});
    const std::size_t stride = v.stride ? v.stride : elementSize;
    if (offset > v.size) throw Fail{"accessor lies outside its buffer view"};
    if (count > 0) {
        const std::size_t room = v.size - offset;
        // The last element needs only its own size, not a full stride. With 44 bytes of room,
        // elements of 12 and a stride of 16, (44 - 12) / 16 = 2, so three elements fit, the last
        // ending at byte 44. Dividing avoids an overflow of count times stride.
        if (room < elementSize || (count - 1) > (room - elementSize) / stride)
            throw Fail{"accessor lies outside its buffer view"};
    }
    return {v.data + offset, v.size - offset, stride};
}

// Accepts only float data with exactly `comps` components and packs it tightly, dropping the gaps
// of interleaved data.
std::vector<float> floatAccessor(const json& root, const std::vector<std::vector<std::uint8_t>>& buffers,
                                 std::int64_t index, int comps) {
    const json& a = item(root, "accessors", index);
    if (at(a, "componentType").get<int>() != kFloat || componentsOf(at(a, "type").get<std::string>()) != comps)
        throw Fail{"unsupported vertex attribute format"};
    std::size_t count = 0;
    const View v = accessorData(root, buffers, a, sizeof(float) * comps, count);
    std::vector<float> out(count * comps);
    for (std::size_t i = 0; i < count; ++i) std::memcpy(&out[i * comps], v.data + i * v.stride, sizeof(float) * comps);
    return out;
}

Primitive decodePlain(const json& root, const std::vector<std::vector<std::uint8_t>>& buffers, const json& prim) {
    Primitive p;
    const json& attrs = at(prim, "attributes");
    auto attr = [&](const char* name, int comps, std::vector<float>& out) {
        if (attrs.contains(name)) out = floatAccessor(root, buffers, attrs[name].get<std::int64_t>(), comps);
    };
    attr("POSITION", 3, p.positions);
    if (p.positions.empty()) throw Fail{"primitive without positions"};
    attr("NORMAL", 3, p.normals);
    attr("TEXCOORD_0", 2, p.texcoords);
    if (!prim.contains("indices")) {
        // Without indices the vertices form triangles in their stored order, so 0, 1, 2 and so on
        // is written out and later code always finds an index list.
        p.indices.resize(p.vertexCount());
        for (std::size_t i = 0; i < p.indices.size(); ++i) p.indices[i] = static_cast<std::uint32_t>(i);
        return p;
    }
    const json& a = item(root, "accessors", prim["indices"].get<std::int64_t>());
    const int type = at(a, "componentType").get<int>();
    // Floats are refused here because componentSize accepts them, and their four bytes would
    // otherwise be read as an integer.
    if (type == kFloat || componentsOf(at(a, "type").get<std::string>()) != 1) throw Fail{"unsupported index format"};
    const int size = componentSize(type);
    std::size_t count = 0;
    const View v = accessorData(root, buffers, a, static_cast<std::size_t>(size), count);
    p.indices.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Cleared for each index, because one- and two-byte indices fill only the low bytes. The
        // bytes 44 and 1 of an unsigned short give 44 + 256 = 300.
        std::uint32_t x = 0;
        std::memcpy(&x, v.data + i * v.stride, static_cast<std::size_t>(size));  // glTF is little-endian
        p.indices[i] = x;
    }
    return p;
}

// Establishes what users of a Primitive rely on: whole triangles, indices inside the vertex
// arrays, and optional attributes that are either empty or cover each vertex.
void checkPrimitive(const Primitive& p) {
    if (p.indices.size() % 3 != 0) throw Fail{"index count is not a multiple of three"};
    const std::size_t n = p.vertexCount();
    for (std::uint32_t i : p.indices)
        if (i >= n) throw Fail{"index out of range"};
    if ((!p.normals.empty() && p.normals.size() != n * 3) || (!p.texcoords.empty() && p.texcoords.size() != n * 2))
        throw Fail{"attribute counts differ"};
}

template <std::size_t N>
void readFloats(const json& node, const char* name, std::array<float, N>& out) {
    // An absent property keeps the default already in the Node, such as a scale of one.
    if (!node.contains(name)) return;
    const json& a = node[name];
    if (!a.is_array() || a.size() != N) throw Fail{std::string("node ") + name + " has the wrong size"};
    for (std::size_t i = 0; i < N; ++i) out[i] = a[i].get<float>();
}

// Required extensions are checked before any buffer is decoded, and meshes are built before nodes
// so that a node's mesh index can be checked against the final count.
Model decode(const json& root) {
    if (root.contains("extensionsRequired"))
        for (const json& ext : root["extensionsRequired"])
            if (ext.get<std::string>() != "KHR_draco_mesh_compression")
                throw Fail{"required extension " + ext.get<std::string>() + " is not supported"};
    const auto buffers = loadBuffers(root);
    Model model;
    if (root.contains("meshes"))
        for (const json& gm : root["meshes"]) {
            Mesh mesh;
            mesh.name = gm.value("name", std::string());
            for (const json& prim : at(gm, "primitives")) {
                // A primitive without a mode counts as 4, plain triangles, which is glTF's
                // default.
                if (prim.value("mode", 4) != 4) throw Fail{"only triangle meshes are supported"};
                const json* draco = nullptr;
                if (prim.contains("extensions") && prim["extensions"].contains("KHR_draco_mesh_compression"))
                    draco = &prim["extensions"]["KHR_draco_mesh_compression"];
                Primitive p = draco ? decodeDraco(root, buffers, *draco) : decodePlain(root, buffers, prim);
                checkPrimitive(p);
                computeBounds(p);
                mesh.primitives.push_back(std::move(p));
            }
            model.meshes.push_back(std::move(mesh));
        }
    if (root.contains("nodes"))
        for (const json& gn : root["nodes"]) {
            Node n;
            n.name = gn.value("name", std::string());
            n.mesh = gn.value("mesh", -1);
            if (n.mesh >= static_cast<int>(model.meshes.size())) throw Fail{"node mesh index out of range"};
            if (gn.contains("children")) n.children = gn["children"].get<std::vector<int>>();
            readFloats(gn, "translation", n.translation);
            readFloats(gn, "rotation", n.rotation);
            readFloats(gn, "scale", n.scale);
            model.nodes.push_back(std::move(n));
        }
    return model;
}

} // namespace

std::variant<Model, ModelError> decodeGltf(std::span<const std::uint8_t> bytes) {
    // With exceptions turned off, a syntax error gives a discarded value, which the next line
    // tests.
    const json root = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return ModelError{"glTF: not a JSON document"};
    try {
        const std::string version = at(at(root, "asset"), "version").get<std::string>();
        // Matches the prefix with its dot, so "2.0" and "2.1" pass while "20" does not.
        if (version.rfind("2.", 0) != 0) return ModelError{"glTF: version " + version + " is not supported"};
        return decode(root);
    } catch (const Fail& f) {
        return ModelError{"glTF: " + f.message};
    } catch (const json::exception& e) {
        return ModelError{std::string("glTF: malformed (") + e.what() + ")"};
    }
}

} // namespace assets
