#include "engine/render/picking/MeshBvh.hpp"

#include "engine/render/scene/Geometry.hpp"

#include <embree3/rtcore.h>
#include <pmmintrin.h>
#include <spdlog/spdlog.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <sys/types.h>

namespace render {

namespace {

// One Embree device for the whole process: creating one starts its thread pool. Null when Embree
// cannot start (then every tree is invalid).
RTCDevice sharedDevice() {
    static RTCDevice d = [] {
        RTCDevice dev = rtcNewDevice(nullptr);
        if (!dev) spdlog::error("Ray-cast trees unavailable: the Embree device could not be created (error {})",
                                int(rtcGetDeviceError(nullptr)));
        return dev;
    }();
    return d;
}

// Counts a limited build's memory; Embree cancels the build when this returns false.
struct MemoryBudget {
    std::atomic<std::int64_t> used{0};
    std::int64_t limit = 0;
};

bool chargeMemory(void* budget, ssize_t bytes, bool) {
    auto* b = static_cast<MemoryBudget*>(budget);
    return b->used.fetch_add(std::int64_t(bytes)) + std::int64_t(bytes) <= b->limit;
}

// Embree asks for flush-to-zero and denormals-are-zero on every thread that builds or traces.
// Writing the control register stalls the pipeline, so it is written only when a mode is off
// (a ray costs well under a microsecond; two writes a ray were a good part of it).
void setFloatModes() {
    constexpr unsigned kModes = _MM_FLUSH_ZERO_ON | _MM_DENORMALS_ZERO_ON;
    const unsigned csr = _mm_getcsr();
    if ((csr & kModes) != kModes) _mm_setcsr(csr | kModes);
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
    // A limited build has a device of its own, since Embree's memory monitor is per device.
    RTCDevice ownDevice = nullptr;
    MemoryBudget budget;
    bool shared = false;
    std::size_t copied = 0;

    ~Impl() {
        if (scene) rtcReleaseScene(scene);
        if (ownDevice) rtcReleaseDevice(ownDevice);
    }
    void fail(RTCDevice dev, std::size_t triangles) {
        const RTCError e = dev ? rtcGetDeviceError(dev) : RTC_ERROR_UNKNOWN;
        spdlog::error("Ray-cast tree over {} triangles not built (Embree error {}{}); ray casts test each triangle",
                      triangles, int(e), e == RTC_ERROR_OUT_OF_MEMORY ? ", out of memory" : "");
        if (scene) rtcReleaseScene(scene);
        scene = nullptr;
    }
};

MeshBvh::MeshBvh(const Geometry& g, const MeshBvhDesc& desc) : impl_(std::make_unique<Impl>()) {
    setFloatModes();
    RTCDevice dev = sharedDevice();
    if (desc.memoryLimit > 0) {
        impl_->ownDevice = rtcNewDevice(nullptr);
        dev = impl_->ownDevice;
        impl_->budget.limit = std::int64_t(desc.memoryLimit);
        if (dev) rtcSetDeviceMemoryMonitorFunction(dev, chargeMemory, &impl_->budget);
    }
    if (!dev) {
        impl_->fail(nullptr, g.triangleCount());
        return;
    }
    impl_->scene = rtcNewScene(dev);
    rtcSetSceneBuildQuality(impl_->scene, RTC_BUILD_QUALITY_MEDIUM);
    // The compact layout builds about 15 % faster and takes less memory (fewer fresh pages to
    // fault in); a ray costs about 0.06 us more, and the game casts a handful per frame.
    rtcSetSceneFlags(impl_->scene, RTCSceneFlags(RTC_SCENE_FLAG_CONTEXT_FILTER_FUNCTION | RTC_SCENE_FLAG_COMPACT));
    RTCGeometry geom = rtcNewGeometry(dev, RTC_GEOMETRY_TYPE_TRIANGLE);
    const std::size_t tris = g.triangleCount();
    if (desc.shareGeometry && tris > 0 && !g.indices.empty() && g.hasRayTreePadding()) {
        // Embree reads each vertex 16 bytes at a time: the padding behind the last position makes
        // that read stay inside the array's allocation.
        rtcSetSharedGeometryBuffer(geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, g.positions.data(), 0,
                                   sizeof(glm::vec3), g.positions.size());
        rtcSetSharedGeometryBuffer(geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, g.indices.data(), 0,
                                   3 * sizeof(std::uint32_t), tris);
        impl_->shared = true;
    } else {
        // Embree's own buffers come with the padding it needs.
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                              3 * sizeof(float), std::max<std::size_t>(1, g.positions.size())));
        auto* idx = static_cast<std::uint32_t*>(rtcSetNewGeometryBuffer(
            geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(std::uint32_t), std::max<std::size_t>(1, tris)));
        if (!v || !idx) {  // out of memory (or over the limit) already
            rtcReleaseGeometry(geom);
            impl_->fail(dev, tris);
            return;
        }
        if (!g.positions.empty()) std::memcpy(v, g.positions.data(), g.positions.size() * sizeof(glm::vec3));
        if (tris == 0) {
            idx[0] = idx[1] = idx[2] = 0;
        } else if (g.indices.empty()) {
            for (std::uint32_t i = 0; i < tris * 3; ++i) idx[i] = i;
        } else {
            std::memcpy(idx, g.indices.data(), tris * 3 * sizeof(std::uint32_t));
        }
        impl_->copied = std::max<std::size_t>(1, g.positions.size()) * sizeof(glm::vec3) +
                        std::max<std::size_t>(1, tris) * 3 * sizeof(std::uint32_t);
    }
    rtcCommitGeometry(geom);
    rtcAttachGeometry(impl_->scene, geom);
    rtcReleaseGeometry(geom);
    rtcCommitScene(impl_->scene);
    if (rtcGetDeviceError(dev) != RTC_ERROR_NONE) impl_->fail(dev, tris);
}

MeshBvh::~MeshBvh() = default;

bool MeshBvh::valid() const { return impl_->scene != nullptr; }
bool MeshBvh::sharesGeometry() const { return impl_->scene != nullptr && impl_->shared; }
std::size_t MeshBvh::copiedBytes() const { return impl_->scene ? impl_->copied : 0; }

std::optional<TriangleHit> MeshBvh::nearest(glm::vec3 o, glm::vec3 d, float near, float far) const {
    if (!impl_->scene) return std::nullopt;
    setFloatModes();
    RTCIntersectContext ctx;
    rtcInitIntersectContext(&ctx);
    RTCRayHit rh = makeRay(o, d, near, far);
    rtcIntersect1(impl_->scene, &ctx, &rh);
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return std::nullopt;
    return TriangleHit{rh.ray.tfar, rh.hit.primID};
}

std::vector<TriangleHit> MeshBvh::all(glm::vec3 o, glm::vec3 d, float near, float far) const {
    std::vector<TriangleHit> hits;
    if (!impl_->scene) return hits;
    setFloatModes();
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
