#include "engine/render/gl/InstanceBuffers.hpp"

#include "engine/render/gl/Shaders.hpp"

namespace render::gl {

InstanceGpu& InstanceBuffers::instances(const InstancedMesh& mesh) {
    InstanceGpu& gpu = buffers_[&mesh];
    // A new mesh at the address of one that is gone must not reuse its copies.
    if (gpu.owner.expired() || gpu.owner.lock().get() != &mesh) {
        gpu = InstanceGpu{};
        gpu.owner = mesh.weak_from_this();
    }
    if (gpu.buffer && gpu.version == mesh.version()) return gpu;
    if (!gpu.buffer) gpu.buffer = makeBuffer();
    gpu.version = mesh.version();
    const std::size_t n = mesh.count();
    gpu.count = GLsizei(n);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.buffer.get());
    const std::size_t matrixBytes = n * sizeof(glm::mat4), colorBytes = n * sizeof(glm::vec3);
    if (n > gpu.capacity || gpu.capacity == 0) {
        // Grown with room to spare so that a crowd that changes a little each frame re-allocates rarely.
        gpu.capacity = std::max<std::size_t>(n + n / 2, 16);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(gpu.capacity * (sizeof(glm::mat4) + sizeof(glm::vec3))), nullptr,
                     GL_STREAM_DRAW);
    }
    if (n > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(matrixBytes), mesh.matrices().data());
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(gpu.capacity * sizeof(glm::mat4)), GLsizeiptr(colorBytes),
                        mesh.colors().data());
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return gpu;
}

void InstanceBuffers::collectGarbage() {
    std::erase_if(buffers_, [](const auto& e) { return e.second.owner.expired(); });
}

void drawInstances(const GeometryGpu& gpu, const InstanceGpu& instances, GLenum mode, RenderStats& stats) {
    if (instances.count == 0) return;
    glBindVertexArray(gpu.vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, instances.buffer.get());
    // The copy attributes are set at each draw: a geometry may be shared by several instanced meshes.
    for (GLuint column = 0; column < 4; ++column) {
        const GLuint loc = kInstanceMatrixLocation + column;
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<const void*>(column * sizeof(glm::vec4)));
        glVertexAttribDivisor(loc, 1);
    }
    glEnableVertexAttribArray(kInstanceColorLocation);
    glVertexAttribPointer(kInstanceColorLocation, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3),
                          reinterpret_cast<const void*>(instances.capacity * sizeof(glm::mat4)));
    glVertexAttribDivisor(kInstanceColorLocation, 1);
    if (gpu.indexed) glDrawElementsInstanced(mode, gpu.elementCount, GL_UNSIGNED_INT, nullptr, instances.count);
    else glDrawArraysInstanced(mode, 0, gpu.elementCount, instances.count);
    ++stats.drawCalls;
    const std::uint64_t perCopy = mode == GL_TRIANGLES ? std::uint64_t(gpu.elementCount / 3) : 0;
    stats.triangles += perCopy * std::uint64_t(instances.count);
    // Left disabled, so ordinary draws of the same geometry see no copy attributes.
    for (GLuint loc = kInstanceMatrixLocation; loc <= kInstanceColorLocation; ++loc) glDisableVertexAttribArray(loc);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace render::gl
