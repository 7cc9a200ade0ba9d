#pragma once
// The scene graph's node: a transform (position, Euler rotation, scale) with children. Nodes know
// nothing of GL; the renderer keeps GPU state beside them. Children are shared so that the unit
// that made a node can keep a handle on it while it sits in the scene.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace render {

enum class EulerOrder { XYZ, YXZ };

// Rotation matrix of Euler angles (radians) in the given order; XYZ means R = Rx * Ry * Rz.
glm::mat4 eulerMatrix(glm::vec3 angles, EulerOrder order);
// The inverse of eulerMatrix for a pure rotation matrix.
glm::vec3 eulerFromMatrix(const glm::mat4& rotation, EulerOrder order);

struct PointerEvent;

// The node types the renderer and the ray caster treat specially; everything else is a group.
enum class NodeKind { Group, Mesh, Camera, DirectionalLight, PointLight, HemisphereLight };

// Handlers a node can have for pointer input over the view; the view finds nodes by ray casting.
struct PointerHandlers {
    std::function<void(PointerEvent&)> onPointerDown, onPointerUp, onClick, onPointerMove;
    bool any() const { return onPointerDown || onPointerUp || onClick || onPointerMove; }
};

class Node : public std::enable_shared_from_this<Node> {
public:
    Node() = default;
    virtual ~Node();
    virtual NodeKind kind() const { return NodeKind::Group; }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    EulerOrder rotationOrder = EulerOrder::XYZ;
    glm::vec3 scale{1.0f};
    bool visible = true;
    bool castShadow = false;
    bool receiveShadow = false;
    // Culled against the camera's view when drawn (off for nodes that must always draw).
    bool frustumCulled = true;
    PointerHandlers pointer;

    // Re-parents `child` (removing it from its previous parent).
    void add(std::shared_ptr<Node> child);
    void remove(const Node& child);
    void removeFromParent();
    Node* parent() const { return parent_; }
    const std::vector<std::shared_ptr<Node>>& children() const { return children_; }

    // Local matrix T * R * S, and the world matrix as of the last updateMatrixWorld.
    glm::mat4 localMatrix() const;
    const glm::mat4& worldMatrix() const { return world_; }
    // Recomputes world matrices of this node and its descendants from the parent's world matrix.
    void updateMatrixWorld();
    // Recomputes the world matrices of the ancestors, then this node's (for nodes read between frames).
    void updateWorldFromRoot();
    glm::vec3 worldPosition() const { return glm::vec3(world_[3]); }

    // Turns the node toward a world point. Cameras and lights point their local -Z at it, every other
    // node its local +Z. The up vector is (0, 1, 0).
    void lookAt(glm::vec3 target);

    // Calls `visit` for this node and every descendant, parents first.
    void traverse(const std::function<void(Node&)>& visit);
    void traverseVisible(const std::function<void(Node&)>& visit);
    Node* findByName(const std::string& name);

protected:
    virtual bool looksAlongNegativeZ() const { return false; }

private:
    Node* parent_ = nullptr;
    std::vector<std::shared_ptr<Node>> children_;
    glm::mat4 world_{1.0f};
};

using Group = Node;

} // namespace render
