#pragma once
// A second GL context that shares its objects (textures, sync objects) with the one the renderer
// draws with, for the texture upload thread. The platform makes it on the game thread, with the
// drawing context current; the upload thread makes it current, works, and releases it.
#include <functional>
#include <memory>

namespace render {

class UploadContext {
public:
    virtual ~UploadContext() = default;
    // On the upload thread: false when this thread cannot use the context.
    virtual bool makeCurrent() = 0;
    // On the upload thread, before it ends.
    virtual void release() = 0;
};

// Called on the game thread with the drawing context current; null when none can be made (the
// reason is logged by the factory).
using UploadContextFactory = std::function<std::unique_ptr<UploadContext>()>;

// The factory renderers use for their upload thread. None (the default) keeps every upload on the
// game thread, in bands (see Renderer::prepare).
void setUploadContextFactory(UploadContextFactory factory);
const UploadContextFactory& uploadContextFactory();

} // namespace render
