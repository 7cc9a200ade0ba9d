#pragma once
// A texture made on the upload thread, from the moment its job is queued until the game thread
// takes it (GpuResources for big pictures, ShadowPass for shadow maps).
#include "engine/render/gl/GlObjects.hpp"
#include "engine/render/textures/UploadWorker.hpp"

#include <memory>

namespace render::gl {

// What the upload thread hands over: a texture name and the fence after its last command. Written
// on the upload thread before its ticket reads Done; read on the game thread after that.
struct ThreadedUpload {
    GLuint name = 0;
    GLsync fence = nullptr;
};

// A texture on its way through the upload thread. Going away (the texture was dropped or changed
// meanwhile) stops the job; what it already made is deleted by whichever side owns it then, so a
// name is never deleted while the thread works on it.
class PendingUpload {
public:
    PendingUpload() = default;
    PendingUpload(UploadWorker& worker, std::shared_ptr<UploadTicket> ticket, std::shared_ptr<ThreadedUpload> result)
        : worker_(&worker), ticket_(std::move(ticket)), result_(std::move(result)) {}
    PendingUpload(PendingUpload&& o) noexcept { *this = std::move(o); }
    PendingUpload& operator=(PendingUpload&& o) noexcept;
    ~PendingUpload() { reset(); }
    explicit operator bool() const { return ticket_ != nullptr; }
    // The finished texture's name once its commands have completed (`wait`: blocks until then),
    // else an empty name; `failed` is set when the job ended without a texture.
    TextureName take(bool wait, bool& failed);
    void reset();

private:
    UploadWorker* worker_ = nullptr;
    std::shared_ptr<UploadTicket> ticket_;
    std::shared_ptr<ThreadedUpload> result_;
};

// On the upload thread, after a job's last command on texture `name`: sets the fence the game
// thread waits for before it uses the name (then every command before it has completed, and
// binding the texture there sees all of it) and hands the name over. Returns true (job done).
bool handOver(ThreadedUpload& out, GLuint name);

// Deletes what a job made (on whichever thread owns it then) and empties `u`.
void deleteThreaded(ThreadedUpload& u);

} // namespace render::gl
