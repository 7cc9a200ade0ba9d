#pragma once
// Upload contexts for renderers on a headless (or any SDL) context: each shares its objects with
// the context current when the renderer asks for one.
#include "engine/render/textures/UploadContext.hpp"

namespace render {

// The factory to hand to setUploadContextFactory(); it logs why when no context can be made.
UploadContextFactory sharedUploadContexts();

} // namespace render
