#include "engine/render/MeshBvh.hpp"

#include "engine/render/Geometry.hpp"

#include <embree3/rtcore.h>
#include <pmmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace render {

namespace {

// One Embree device for the whole process: creating one starts its thread pool.
RTCDevice device() {
    static RTCDevice d = [] {
        RTCDevice dev = rtcNewDevice(nullptr);
        if (!dev) throw std::runtime_error("Embree device could not be created");
        return dev;
    }();
    return d;
}

// Embree asks for flush-to-zero and denormals-are-zero on every thread that builds or traces.
void setFloatModes() {
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
}

struct CollectContext {
    RTCIntersectContext base;  // first member: Embree hands our context back as this pointer
    std::vector<TriangleHit>* hits;
};

void collectAll(const RTCFilterFunctionNArguments* args) {
    auto* ctx = reinterpret_cast<const CollectContext*>(args->context);
    const RTCRay ray = rtcGetRayFromRayN(args->ray, args->N, 0);
    const RTCHit hit = rtcGetHitFromHitN(args->hit, args->N, 0);
    ctx->hits->push_back({ray.tfar, hit.primID});
    args->valid[0] = 0;  // reject, so that traversal goes on to the farther hits
}

RTCRayHit makeRay(glm::vec3 o, glm::vec3 d, float near, float far) {
    RTCRayHit rh{};
    rh.ray.org_x = o.x;
    rh.ray.org_y = o.y;
    rh.ray.org_z = o.z;
    rh.ray.dir_x = d.x;
    rh.ray.dir_y = d.y;
    rh.ray.dir_z = d.z;
    rh.ray.tnear = near;
    rh.ray.tfar = far;
    rh.ray.mask = 0xffffffffu;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    return rh;
}

} // namespace

struct MeshBvh::Impl {
    RTCScene scene = nullptr;
};

MeshBvh::MeshBvh(const Geometry& g) : impl_(new Impl) {
    setFloatModes();
    RTCDevice dev = device();
    impl_->scene = rtcNewScene(dev);
    rtcSetSceneBuildQuality(impl_->scene, RTC_BUILD_QUALITY_MEDIUM);
    // The compact layout builds about 15 % faster and takes less memory (fewer fresh pages to
    // fault in); a ray costs about 0.06 us more, and the game casts a handful per frame.
    rtcSetSceneFlags(impl_->scene, RTCSceneFlags(RTC_SCENE_FLAG_CONTEXT_FILTER_FUNCTION | RTC_SCENE_FLAG_COMPACT));
    RTCGeometry geom = rtcNewGeometry(dev, RTC_GEOMETRY_TYPE_TRIANGLE);
    // Embree reads vertices 16 bytes at a time, so its own buffer (with its padding) is used.
    auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                          3 * sizeof(float), std::max<std::size_t>(1, g.positions.size())));
    if (!g.positions.empty()) std::memcpy(v, g.positions.data(), g.positions.size() * sizeof(glm::vec3));
    const std::size_t tris = g.triangleCount();
    auto* idx = static_cast<std::uint32_t*>(rtcSetNewGeometryBuffer(
        geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(std::uint32_t), std::max<std::size_t>(1, tris)));
    if (tris == 0) {
        idx[0] = idx[1] = idx[2] = 0;
    } else if (g.indices.empty()) {
        for (std::uint32_t i = 0; i < tris * 3; ++i) idx[i] = i;
    } else {
        std::memcpy(idx, g.indices.data(), tris * 3 * sizeof(std::uint32_t));
    }
    rtcCommitGeometry(geom);
    rtcAttachGeometry(impl_->scene, geom);
    rtcReleaseGeometry(geom);
    rtcCommitScene(impl_->scene);
}

MeshBvh::~MeshBvh() {
    if (impl_->scene) rtcReleaseScene(impl_->scene);
    delete impl_;
}

std::optional<TriangleHit> MeshBvh::nearest(glm::vec3 o, glm::vec3 d, float near, float far) const {
    setFloatModes();
    RTCIntersectContext ctx;
    rtcInitIntersectContext(&ctx);
    RTCRayHit rh = makeRay(o, d, near, far);
    rtcIntersect1(impl_->scene, &ctx, &rh);
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return std::nullopt;
    return TriangleHit{rh.ray.tfar, rh.hit.primID};
}

std::vector<TriangleHit> MeshBvh::all(glm::vec3 o, glm::vec3 d, float near, float far) const {
    setFloatModes();
    std::vector<TriangleHit> hits;
    CollectContext ctx;
    rtcInitIntersectContext(&ctx.base);
    ctx.base.filter = collectAll;
    ctx.hits = &hits;
    RTCRayHit rh = makeRay(o, d, near, far);
    rtcIntersect1(impl_->scene, &ctx.base, &rh);
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
    return hits;
}

} // namespace render
