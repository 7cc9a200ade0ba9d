#include "engine/render/scene/Camera.hpp"
#include "engine/render/scene/Frustum.hpp"
#include "engine/render/scene/Node.hpp"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace render;

namespace {
void expectVec(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(NodeTest, EulerMatrixRoundTripsInBothOrders) {
    const glm::vec3 angles[] = {{0.3f, -0.7f, 1.1f}, {-1.2f, 0.4f, -0.2f}, {0, 0, 0}, {0.1f, 1.5f, 0}};
    for (auto order : {EulerOrder::XYZ, EulerOrder::YXZ})
        for (auto a : angles) expectVec(eulerFromMatrix(eulerMatrix(a, order), order), a);
    // XYZ: the first row is (cos y cos z, -cos y sin z, sin y).
    const glm::mat4 m = eulerMatrix({0.3f, -0.7f, 1.1f}, EulerOrder::XYZ);
    EXPECT_NEAR(m[2][0], std::sin(-0.7f), 1e-6f);
    EXPECT_NEAR(m[0][0], std::cos(-0.7f) * std::cos(1.1f), 1e-6f);
}

TEST(NodeTest, WorldMatricesComposeParentsFirst) {
    auto parent = std::make_shared<Node>();
    auto child = std::make_shared<Node>();
    parent->add(child);
    parent->position = {10, 0, 0};
    parent->rotation.y = glm::half_pi<float>();
    parent->scale = glm::vec3(2);
    child->position = {0, 0, 1};
    parent->updateMatrixWorld();
    expectVec(child->worldPosition(), {12, 0, 0});
    EXPECT_EQ(child->parent(), parent.get());
    parent->remove(*child);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(parent->children().empty());
}

TEST(NodeTest, CamerasLookAlongMinusZAndOtherNodesAlongPlusZ) {
    OrthographicCamera cam;
    cam.position = {10, 10, -10};
    cam.lookAt({0, 0, 0});
    expectVec(cam.viewDirection(), glm::normalize(glm::vec3(-10, -10, 10)));
    Node n;
    n.position = {0, 0, 0};
    n.lookAt({0, 0, 5});
    n.updateMatrixWorld();
    expectVec(glm::vec3(n.worldMatrix()[2]), {0, 0, 1});
    // Straight down: the up vector is parallel to the view, the nudge keeps a valid basis.
    cam.position = {0, 10, 0};
    cam.lookAt({0, 0, 0});
    expectVec(cam.viewDirection(), {0, -1, 0}, 1e-3f);
    EXPECT_FALSE(std::isnan(cam.rotation.x));
}

TEST(NodeTest, OrthographicZoomDividesTheExtent) {
    OrthographicCamera cam({-640, 640, 360, -360, -100, 100, 80});
    cam.updateMatrixWorld();
    // The right edge of the view lies 640 / 80 = 8 world units from the centre.
    expectVec(cam.unproject({1, 0, 0}), {8, 0, 0});
    expectVec(cam.unproject({0, 1, 0}), {0, 4.5f, 0});
    // The central ray starts on the camera's own plane, even with a negative near plane.
    const Ray r = cam.rayThrough({0, 0});
    expectVec(r.origin, {0, 0, 0});
    expectVec(r.direction, {0, 0, -1});
}

TEST(NodeTest, FrustumKeepsWhatIsInViewOnly) {
    OrthographicCamera cam({-10, 10, 10, -10, 0.1f, 100, 1});
    cam.position = {0, 0, 50};
    cam.updateMatrixWorld();
    const Frustum f(cam.projection() * cam.viewMatrix());
    Box3 inside, outside, straddling;
    inside.expand({-1, -1, -1});
    inside.expand({1, 1, 1});
    outside.expand({20, 0, 0});
    outside.expand({30, 1, 1});
    straddling.expand({9, 0, 0});
    straddling.expand({11, 1, 1});
    EXPECT_TRUE(f.intersects(inside));
    EXPECT_FALSE(f.intersects(outside));
    EXPECT_TRUE(f.intersects(straddling));
    // The same box moved by a node's world matrix.
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(25, 0, 0));
    EXPECT_FALSE(f.toLocal(moved).intersects(inside));
    EXPECT_TRUE(f.toLocal(moved).intersects(Box3{{-30, -1, -1}, {-20, 1, 1}, false}));
}
