/*
 * Adapts a platform GL context to the renderer's upload interface. Each call of the returned
 * factory makes a new context and wraps it in an object that owns it and forwards makeCurrent()
 * and release(). On failure the factory logs the reason and returns null, which the caller must
 * handle.
 */
#include "engine/render/headless/SharedUploadContext.hpp"

#include "engine/platform/SharedGlContext.hpp"

#include <spdlog/spdlog.h>

namespace render {

namespace {

class SdlUploadContext final : public UploadContext {
public:
    explicit SdlUploadContext(std::unique_ptr<platform::SharedGlContext> c) : context_(std::move(c)) {}
    bool makeCurrent() override { return context_->makeCurrent(); }
    void release() override { context_->release(); }

private:
    std::unique_ptr<platform::SharedGlContext> context_;
};

} // namespace

UploadContextFactory sharedUploadContexts() {
    return []() -> std::unique_ptr<UploadContext> {
        std::string error;
        auto context = platform::SharedGlContext::create(error);
        if (!context) {
            spdlog::warn("No shared GL context for texture uploads: {}", error);
            return nullptr;
        }
        return std::make_unique<SdlUploadContext>(std::move(context));
    };
}

} // namespace render
