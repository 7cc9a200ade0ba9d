/*
 * Passes a texture made on the upload thread to the game thread behind a GL fence. A job ends in
 * handOver, which fills the shared result; take then checks the ticket first and the fence second,
 * and gives the name away only when both are through. Until that moment the result holds the name,
 * so reset can delete it if the job had already finished.
 */
#include "engine/render/gl/PendingUpload.hpp"

#include <spdlog/spdlog.h>

#include <utility>

namespace render::gl {

bool handOver(ThreadedUpload& out, GLuint name) {
    glBindTexture(GL_TEXTURE_2D, 0);
    out.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Without the flush the fence could stay queued in this context, and a wait in the other one
    // might never end.
    glFlush();
    out.name = name;
    return true;
}

void deleteThreaded(ThreadedUpload& u) {
    if (u.fence) glDeleteSync(u.fence);
    if (u.name) glDeleteTextures(1, &u.name);
    u = {};
}

PendingUpload& PendingUpload::operator=(PendingUpload&& o) noexcept {
    if (this != &o) {
        reset();
        worker_ = std::exchange(o.worker_, nullptr);
        ticket_ = std::move(o.ticket_);
        result_ = std::move(o.result_);
    }
    return *this;
}

void PendingUpload::reset() {
    if (ticket_ && worker_->cancel(*ticket_)) deleteThreaded(*result_);  // finished: ours to delete
    worker_ = nullptr;
    ticket_.reset();
    result_.reset();
}

TextureName PendingUpload::take(bool wait, bool& failed) {
    failed = false;
    if (!ticket_) return {};
    if (wait) worker_->wait(*ticket_);
    const UploadState state = ticket_->state();
    if (state == UploadState::Dropped) {
        failed = true;
        ticket_.reset();
        return {};
    }
    if (state != UploadState::Done) return {};
    // With `wait`, each round blocks for up to 100 ms and a timeout just starts another; without
    // it, the zero timeout makes this a single poll.
    for (;;) {
        const GLenum r = glClientWaitSync(result_->fence, 0, wait ? GLuint64(100'000'000) : 0);
        if (r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED) break;
        if (r == GL_WAIT_FAILED) {
            spdlog::warn("Waiting for a texture from the upload thread failed (GL error {:#x})", glGetError());
            failed = true;
            reset();
            return {};
        }
        if (!wait) return {};
    }
    glDeleteSync(result_->fence);
    TextureName name(result_->name);
    *result_ = {};
    worker_ = nullptr;
    ticket_.reset();
    result_.reset();
    return name;
}

} // namespace render::gl
