#include "tools/assetgen/GltfWriter.hpp"

#include <draco/compression/decode.h>
#include <draco/compression/encode.h>
#include <draco/mesh/mesh.h>
#include <tiny_gltf.h>

#include <limits>
#include <sstream>
#include <stdexcept>

namespace assetgen {

namespace {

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

std::unique_ptr<draco::Mesh> buildMesh(const MeshData& m, int& posId, int& nrmId, int& uvId) {
    auto mesh = std::make_unique<draco::Mesh>();
    const std::size_t n = m.positions.size() / 3;
    mesh->set_num_points(static_cast<std::uint32_t>(n));
    posId = addAttribute(*mesh, draco::GeometryAttribute::POSITION, m.positions, 3);
    nrmId = m.normals.empty() ? -1 : addAttribute(*mesh, draco::GeometryAttribute::NORMAL, m.normals, 3);
    uvId = m.texcoords.empty() ? -1 : addAttribute(*mesh, draco::GeometryAttribute::TEX_COORD, m.texcoords, 2);
    mesh->SetNumFaces(m.indices.size() / 3);
    for (std::size_t f = 0; f < m.indices.size() / 3; ++f) {
        draco::Mesh::Face face;
        for (int c = 0; c < 3; ++c) face[c] = draco::PointIndex(m.indices[f * 3 + c]);
        mesh->SetFace(draco::FaceIndex(static_cast<std::uint32_t>(f)), face);
    }
    return mesh;
}

tinygltf::Accessor floatAccessor(const draco::PointAttribute& att, int components, bool withBounds) {
    tinygltf::Accessor a;
    a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    a.type = components == 3 ? TINYGLTF_TYPE_VEC3 : TINYGLTF_TYPE_VEC2;
    a.count = att.size();
    a.bufferView = -1;
    if (withBounds) {
        std::vector<double> lo(components, std::numeric_limits<double>::max());
        std::vector<double> hi(components, std::numeric_limits<double>::lowest());
        float v[3];
        for (draco::AttributeValueIndex i(0); i < att.size(); ++i) {
            att.GetValue(i, v);
            for (int c = 0; c < components; ++c) {
                lo[c] = std::min(lo[c], static_cast<double>(v[c]));
                hi[c] = std::max(hi[c], static_cast<double>(v[c]));
            }
        }
        a.minValues = lo;
        a.maxValues = hi;
    }
    return a;
}

} // namespace

std::string encodeGltf(const MeshData& m) {
    int posId, nrmId, uvId;
    auto mesh = buildMesh(m, posId, nrmId, uvId);

    draco::Encoder enc;
    enc.SetAttributeQuantization(draco::GeometryAttribute::POSITION, m.positionBits);
    enc.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, 10);
    enc.SetAttributeQuantization(draco::GeometryAttribute::TEX_COORD, 14);
    enc.SetSpeedOptions(5, 5);
    enc.SetEncodingMethod(m.edgebreaker ? draco::MESH_EDGEBREAKER_ENCODING : draco::MESH_SEQUENTIAL_ENCODING);
    draco::EncoderBuffer buffer;
    if (auto st = enc.EncodeMeshToBuffer(*mesh, &buffer); !st.ok())
        throw std::runtime_error("Draco encoding of " + m.nodeName + " failed: " + st.error_msg_string());

    // Counts and bounds come from the decoded mesh, so the accessors describe exactly what a reader gets.
    draco::DecoderBuffer in;
    in.Init(buffer.data(), buffer.size());
    draco::Decoder dec;
    auto decoded = dec.DecodeMeshFromBuffer(&in);
    if (!decoded.ok()) throw std::runtime_error("Draco round trip of " + m.nodeName + " failed");
    const draco::Mesh& out = *decoded.value();

    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "Vellorian assetgen";
    model.extensionsUsed = {"KHR_draco_mesh_compression"};
    model.extensionsRequired = {"KHR_draco_mesh_compression"};

    tinygltf::Buffer buf;
    buf.data.assign(buffer.data(), buffer.data() + buffer.size());
    model.buffers.push_back(std::move(buf));
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = 0;
    view.byteLength = buffer.size();
    model.bufferViews.push_back(view);

    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Value::Object dracoAttrs;
    auto addAcc = [&](const char* name, int attId, int components, bool bounds) {
        const draco::PointAttribute* att = out.GetAttributeByUniqueId(mesh->attribute(attId)->unique_id());
        tinygltf::Accessor a = floatAccessor(*att, components, bounds);
        a.count = out.num_points();
        prim.attributes[name] = static_cast<int>(model.accessors.size());
        model.accessors.push_back(a);
        dracoAttrs[name] = tinygltf::Value(static_cast<int>(mesh->attribute(attId)->unique_id()));
    };
    addAcc("POSITION", posId, 3, true);
    if (nrmId >= 0) addAcc("NORMAL", nrmId, 3, false);
    if (uvId >= 0) addAcc("TEXCOORD_0", uvId, 2, false);
    tinygltf::Accessor idx;
    idx.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    idx.type = TINYGLTF_TYPE_SCALAR;
    idx.count = out.num_faces() * 3;
    idx.bufferView = -1;
    prim.indices = static_cast<int>(model.accessors.size());
    model.accessors.push_back(idx);

    tinygltf::Value::Object ext;
    ext["bufferView"] = tinygltf::Value(0);
    ext["attributes"] = tinygltf::Value(dracoAttrs);
    prim.extensions["KHR_draco_mesh_compression"] = tinygltf::Value(ext);

    tinygltf::Mesh gm;
    gm.name = m.nodeName;
    gm.primitives.push_back(prim);
    model.meshes.push_back(gm);
    tinygltf::Node node;
    node.name = m.nodeName;
    node.mesh = 0;
    model.nodes.push_back(node);
    tinygltf::Scene scene;
    scene.nodes = {0};
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    std::ostringstream os;
    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToStream(&model, os, false, false))
        throw std::runtime_error("glTF writing of " + m.nodeName + " failed");
    return os.str();
}

} // namespace assetgen
