// An instanced mesh must draw exactly the picture of the same copies drawn one by one: lit and
// unlit, turned and scaled, in their own colours, with their shadows.
#include "engine/render/Renderer.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/scene/Color.hpp"
#include "engine/render/scene/InstancedMesh.hpp"
#include "engine/render/scene/Light.hpp"
#include "tests/support/ImageMatch.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <vector>

using namespace render;

namespace {

// One placement used both ways: as separate fields for a Mesh and as a single matrix for an
// instance.
struct Copy {
    glm::vec3 position, rotation, scale, color;
    glm::mat4 matrix() const {
        // Scale applies first, then rotation, then translation. This has to agree with how a Mesh
        // combines the same fields, or the two pictures differ for reasons unrelated to
        // instancing.
        glm::mat4 m = glm::translate(glm::mat4(1.0f), position) * eulerMatrix(rotation, EulerOrder::XYZ);
        return glm::scale(m, scale);
    }
};

// Two copies are stretched along one axis. Under such a scale normals need a different transform
// from positions, so an error there shows in the lit cases.
const std::vector<Copy> kCopies = {
    {{-12, 2, 0}, {0, 0.4f, 0}, glm::vec3(1.0f), {1, 1, 1}},
    {{0, 4, -3}, {0.3f, 0.9f, 0.1f}, {2, 1, 1}, {0.9f, 0.2f, 0.1f}},
    {{10, 1, 5}, {0, -0.7f, 0}, glm::vec3(1.5f), {0.1f, 0.5f, 0.9f}},
    {{5, 6, -8}, {1.2f, 0, 0}, {1, 3, 1}, {0.3f, 0.9f, 0.3f}},
};

class InstancedMeshGLTest : public ::testing::Test {
protected:
    // One context for the suite; the renderers the tests create draw into it, so it has to exist
    // before them and outlive them.
    static void SetUpTestSuite() { context = std::make_unique<HeadlessContext>(128, 96); }
    static void TearDownTestSuite() { context.reset(); }
    static inline std::unique_ptr<HeadlessContext> context;

    // A lit scene seen from above at an angle: a ground that receives the copies' shadows, a sun
    // that casts them, and a sky light.
    static std::shared_ptr<Scene> litScene() {
        auto scene = std::make_shared<Scene>();
        auto groundMat = std::make_shared<StandardMaterial>();
        groundMat->color = hexColor(0xa0a0a0);
        auto ground = std::make_shared<Mesh>(makeBox(60, 0.2f, 40), groundMat);
        ground->position.y = -0.1f;
        ground->receiveShadow = true;
        scene->add(ground);
        auto sun = std::make_shared<DirectionalLight>();
        sun->position = {20, 30, 10};
        sun->intensity = 2;
        sun->castShadow = true;
        auto& sc = sun->shadow.camera;
        sc.left = -40; sc.right = 40; sc.top = 40; sc.bottom = -40;
        sc.far = 200;
        // The projection matrix is computed from the bounds, so it must be refreshed after they
        // change.
        sc.updateProjectionMatrix();
        sun->shadow.mapWidth = sun->shadow.mapHeight = 512;
        scene->add(sun);
        auto sky = std::make_shared<HemisphereLight>();
        sky->intensity = 0.5f;
        scene->add(sky);
        return scene;
    }
    static std::shared_ptr<OrthographicCamera> camera() {
        // 64 by 48 units has the same 4:3 shape as the 128 by 96 picture, so a unit covers two
        // pixels in both directions.
        auto cam = std::make_shared<OrthographicCamera>(OrthographicCameraDesc{-32, 32, 24, -24, 0.1f, 500, 1});
        cam->position = {20, 40, 40};
        cam->lookAt({0, 0, 0});
        return cam;
    }
    // Binds the target before rendering and reads it back straight after, so each call returns its
    // own picture even when several scenes share a renderer.
    static Image draw(Scene& scene, Camera& cam, Renderer& r) {
        context->bindScreen();
        r.render(scene, cam, context->width(), context->height());
        return context->read();
    }
};

TEST_F(InstancedMeshGLTest, CopiesDrawTheSamePictureAsSeparateMeshesInOneCall) {
    struct Case {
        const char* name;
        bool lit;
        glm::vec3 nodeOffset;  // where the instanced node (and the separate meshes' parent) stands
    };
    const Case cases[] = {
        {"lit, with shadows", true, {0, 0, 0}},
        {"lit, moved node", true, {3, 0, -2}},
        {"unlit", false, {0, 0, 0}},
    };
    const auto box = makeBox(2, 3, 1.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The return type is spelled out because the branches return pointers to different
        // material classes.
        auto materialFor = [&](glm::vec3 colour) -> std::shared_ptr<Material> {
            if (c.lit) {
                auto m = std::make_shared<StandardMaterial>();
                m->color = colour;
                return m;
            }
            auto m = std::make_shared<BasicMaterial>();
            m->color = colour;
            return m;
        };
        const glm::vec3 base(0.8f, 0.9f, 1.0f);  // the shared material's colour, times each copy's

        auto separate = litScene();
        auto parent = std::make_shared<Node>();
        parent->position = c.nodeOffset;
        separate->add(parent);
        for (const Copy& k : kCopies) {
            // Here the product of the two colours goes into the material; the instanced mesh gets
            // base and k.color separately and must multiply them itself. For the second copy that
            // is (0.72, 0.18, 0.1).
            auto m = std::make_shared<Mesh>(box, materialFor(base * k.color));
            m->position = k.position;
            m->rotation = k.rotation;
            m->scale = k.scale;
            m->castShadow = true;
            parent->add(m);
        }

        auto instanced = litScene();
        auto crowd = std::make_shared<InstancedMesh>(box, materialFor(base));
        // The offset sits on the node, not in the copies' matrices, so the moved case fails if the
        // node's own transform is left out.
        crowd->position = c.nodeOffset;
        crowd->castShadow = true;
        for (const Copy& k : kCopies) crowd->add(k.matrix(), k.color);
        instanced->add(crowd);

        auto cam = camera();
        Renderer renderer;
        const Image expected = draw(*separate, *cam, renderer);
        // The instanced scene is drawn last because the statistics checked below must be those of
        // this draw.
        const Image actual = draw(*instanced, *cam, renderer);
        EXPECT_TRUE(testsupport::imagesMatch(actual, expected, {.max = 2, .mean = 0.02}));
        // The ground, the copies in one call, and the copies again in one call into the shadow map.
        EXPECT_EQ(renderer.stats().drawCalls, 3u);
        // A box has 12 triangles. The ground is drawn once and the four copies twice, in the
        // picture and in the shadow map: 12 * (1 + 2 * 4) = 108.
        EXPECT_EQ(renderer.stats().triangles, std::uint64_t(12) * (1 + 2 * kCopies.size()));
    }
}

TEST_F(InstancedMeshGLTest, ChangedCopiesAreUploadedAndNoCopiesDrawNothing) {
    auto scene = litScene();
    auto crowd = std::make_shared<InstancedMesh>(makeBox(2, 3, 1.5f), std::make_shared<StandardMaterial>());
    scene->add(crowd);
    auto cam = camera();
    Renderer renderer;
    // Drawn with the crowd in the scene but without copies; it is the reference for the last check
    // too.
    const Image empty = draw(*scene, *cam, renderer);

    crowd->add(kCopies[1].matrix());
    const Image one = draw(*scene, *cam, renderer);
    // Makes sure a copy is visible at all; otherwise the comparisons below could pass on empty
    // pictures.
    EXPECT_FALSE(testsupport::imagesMatch(one, empty, {.max = 2, .mean = 0.02}));

    // Moved between frames: the picture follows the new matrix, not the first upload.
    crowd->clear();
    // The count is one again, as in the frame before, so a renderer that looked only at the number
    // of copies would keep the old matrix.
    crowd->add(kCopies[2].matrix());
    const Image moved = draw(*scene, *cam, renderer);
    auto alone = litScene();
    // Shares the crowd's geometry and material, so the two pictures can differ only through
    // instancing.
    auto single = std::make_shared<Mesh>(crowd->geometry, crowd->material);
    single->position = kCopies[2].position;
    single->rotation = kCopies[2].rotation;
    single->scale = kCopies[2].scale;
    alone->add(single);
    EXPECT_TRUE(testsupport::imagesMatch(moved, draw(*alone, *cam, renderer), {.max = 2, .mean = 0.02}));

    // After frames with copies the earlier upload still exists, but nothing of it may be drawn:
    // the tolerance is zero, in the picture and its shadows.
    crowd->clear();
    EXPECT_TRUE(testsupport::imagesMatch(draw(*scene, *cam, renderer), empty, {.max = 0, .mean = 0}));
}

} // namespace
