/*
 * Builds the stack as one group of meshes, giving each its own fully rough, non-metallic material
 * so that colours stay independent.
 */
#include "src/campaigns/dev/BoxStack.hpp"

#include "engine/render/scene/Color.hpp"
#include "engine/render/scene/Mesh.hpp"

namespace game {

std::shared_ptr<render::Node> makeBoxStack() {
    auto group = std::make_shared<render::Node>();
    auto add = [&](std::shared_ptr<render::Geometry> g, std::uint32_t colour, float y) {
        auto material = std::make_shared<render::StandardMaterial>();
        material->color = render::hexColor(colour);
        material->roughness = 1;
        material->metalness = 0;
        auto mesh = std::make_shared<render::Mesh>(std::move(g), material);
        mesh->position.y = y;
        mesh->castShadow = mesh->receiveShadow = true;
        group->add(mesh);
    };
    // Heights are centres: the first box spans 0 to 1, the next 1 to 2, and the ball of radius 0.5
    // at 3.5 touches the top box at 3.
    add(render::makeBox(1, 1, 1), 0x0000ff, 0.5f);
    add(render::makeBox(1, 1, 1), 0x008000, 1.5f);
    add(render::makeBox(1, 1, 1), 0xff0000, 2.5f);
    add(render::makeSphere(0.5f, 32, 32), 0xffffff, 3.5f);
    return group;
}

} // namespace game
