#pragma once
// A region's flag on the world map: a coloured flag (0.5 x 1 x 0.1, scaled by 10) centred 0.7 above
// `position`, on a brown pole below it; both cast shadows. A primary click whose press and release
// both land on the flag or its pole opens the region.
#include "engine/render/scene/Mesh.hpp"

#include <glm/vec3.hpp>

#include <memory>
#include <string>

namespace game {

struct RegionFlagParams {
    glm::vec3 position{0.0f};
    std::uint32_t flagColor = 0xff0000;
    std::string regionId;
};

class RegionFlag {
public:
    RegionFlag(render::Node& parent, RegionFlagParams params);
    ~RegionFlag();
    RegionFlag(const RegionFlag&) = delete;
    RegionFlag& operator=(const RegionFlag&) = delete;

    render::Mesh& flag() { return *flag_; }
    render::Mesh& pole() { return *pole_; }

private:
    std::shared_ptr<render::Mesh> flag_, pole_;
};

} // namespace game
