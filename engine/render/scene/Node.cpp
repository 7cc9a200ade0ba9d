/*
 * Implements the scene graph's transforms and tree links. Parents own their children through
 * shared pointers, while each child holds a raw pointer back that add(), remove() and the
 * destructor keep in step. World matrices are cached: updateMatrixWorld() pushes them down from a
 * node, updateWorldFromRoot() refreshes just the path from the root to it. lookAt() uses the
 * latter before reading positions and again after writing the rotation.
 */
#include "engine/render/scene/Node.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace render {

glm::mat4 eulerMatrix(glm::vec3 a, EulerOrder order) {
    const glm::mat4 rx = glm::rotate(glm::mat4(1.0f), a.x, {1, 0, 0});
    const glm::mat4 ry = glm::rotate(glm::mat4(1.0f), a.y, {0, 1, 0});
    const glm::mat4 rz = glm::rotate(glm::mat4(1.0f), a.z, {0, 0, 1});
    return order == EulerOrder::XYZ ? rx * ry * rz : ry * rx * rz;
}

glm::vec3 eulerFromMatrix(const glm::mat4& m, EulerOrder order) {
    // mRC: row R, column C (glm indexes column first).
    auto e = [&](int r, int c) { return m[c - 1][r - 1]; };
    glm::vec3 out(0.0f);
    if (order == EulerOrder::XYZ) {
        out.y = std::asin(std::clamp(e(1, 3), -1.0f, 1.0f));
        if (std::abs(e(1, 3)) < 0.9999999f) {
            out.x = std::atan2(-e(2, 3), e(3, 3));
            out.z = std::atan2(-e(1, 2), e(1, 1));
        } else {
            // At y = ±90 degrees cos y vanishes, and x and z turn about the same axis. The terms
            // used above are then near zero, so z stays 0 and x takes the whole turn. The other
            // order does the same with y.
            out.x = std::atan2(e(3, 2), e(2, 2));
        }
    } else {
        out.x = std::asin(-std::clamp(e(2, 3), -1.0f, 1.0f));
        if (std::abs(e(2, 3)) < 0.9999999f) {
            out.y = std::atan2(e(1, 3), e(3, 3));
            out.z = std::atan2(e(2, 1), e(2, 2));
        } else {
            out.y = std::atan2(-e(3, 1), e(1, 1));
        }
    }
    return out;
}

Node::~Node() {
    // Children may outlive the parent through other handles, so their raw back pointers are
    // cleared.
    for (auto& c : children_) c->parent_ = nullptr;
}

void Node::add(std::shared_ptr<Node> child) {
    if (!child || child.get() == this) return;
    // The by-value shared pointer keeps the child alive while its old parent drops it. Adding a
    // child again to the same parent moves it to the end of the list.
    child->removeFromParent();
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void Node::remove(const Node& child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    auto keep = *it;  // the caller may hold the last other reference through `child`
    keep->parent_ = nullptr;
    children_.erase(it);
}

void Node::removeFromParent() {
    if (parent_) parent_->remove(*this);
}

glm::mat4 Node::localMatrix() const {
    return glm::translate(glm::mat4(1.0f), position) * eulerMatrix(rotation, rotationOrder) *
           glm::scale(glm::mat4(1.0f), scale);
}

void Node::updateMatrixWorld() {
    // The parent's cached matrix is read as it stands, so ancestors must be up to date first.
    world_ = parent_ ? parent_->world_ * localMatrix() : localMatrix();
    for (auto& c : children_) c->updateMatrixWorld();
}

void Node::updateWorldFromRoot() {
    std::vector<Node*> chain;
    for (Node* n = this; n; n = n->parent_) chain.push_back(n);
    glm::mat4 w(1.0f);
    // The chain was gathered leaf first; walking it backwards multiplies root first. Siblings and
    // descendants keep their old world matrices.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        w = w * (*it)->localMatrix();
        (*it)->world_ = w;
    }
}

void Node::lookAt(glm::vec3 target) {
    updateWorldFromRoot();
    const glm::vec3 self = worldPosition();
    // The basis below has its z axis along eye - at, so swapping the two points decides whether -Z
    // or +Z faces the target.
    const glm::vec3 eye = looksAlongNegativeZ() ? self : target;
    const glm::vec3 at = looksAlongNegativeZ() ? target : self;
    const glm::vec3 up(0, 1, 0);
    glm::vec3 z = eye - at;
    z = glm::dot(z, z) == 0.0f ? glm::vec3(0, 0, 1) : glm::normalize(z);
    glm::vec3 x = glm::cross(up, z);
    // A light at (0, 1, 0) aimed at the origin lands here: z is (0, 1, 0) and the cross product is
    // zero. After the nudge it is about (0.0001, 0, 0), which normalizes to +X.
    if (glm::dot(x, x) == 0.0f) {
        z.z += 0.0001f;  // up and z parallel: nudge so that a basis exists
        z = glm::normalize(z);
        x = glm::cross(up, z);
    }
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    glm::mat4 r(1.0f);
    r[0] = glm::vec4(x, 0);
    r[1] = glm::vec4(y, 0);
    r[2] = glm::vec4(z, 0);
    if (parent_) {
        // Divide out the parent's world rotation so that the world orientation is the one asked for.
        glm::mat3 pr(parent_->world_);
        // Unit columns remove the parent's scale, so that the transpose below serves as the
        // inverse; this holds for a world matrix without shear.
        for (int i = 0; i < 3; ++i) pr[i] = glm::normalize(pr[i]);
        r = glm::mat4(glm::transpose(pr)) * r;
    }
    rotation = eulerFromMatrix(r, rotationOrder);
    updateWorldFromRoot();
}

void Node::traverse(const std::function<void(Node&)>& visit) {
    visit(*this);
    // Indexing and rereading the size lets a visitor append children to this node during the walk,
    // where iterators could be invalidated.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->traverse(visit);
}

void Node::traverseVisible(const std::function<void(Node&)>& visit) {
    if (!visible) return;
    visit(*this);
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->traverseVisible(visit);
}

Node* Node::findByName(const std::string& n) {
    if (name == n) return this;
    for (auto& c : children_)
        if (Node* f = c->findByName(n)) return f;
    return nullptr;
}

} // namespace render
