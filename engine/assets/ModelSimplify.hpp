#pragma once
// A lighter copy of a model for where it is seen small: each primitive keeps about `keepShare` of
// its triangles (meshoptimizer's edge-collapse simplification, bounded by `maxError`, a share of
// the primitive's extent), and the vertices no triangle uses any more are dropped. Slow for big
// meshes (about a second for two million triangles): run it on a worker.
#include "engine/assets/Model.hpp"

namespace assets {

struct SimplifyDesc {
    float keepShare = 0.05f;  // of the triangles
    float maxError = 0.01f;   // of the primitive's extent; the simplification stops short of it
    // Merges vertices that lie close together instead of collapsing edges one by one: many times
    // faster, but it does not keep borders and seams, so only for what is seen small.
    bool sloppy = false;
};

// Simplifies every primitive of `model` in place; returns the triangles (before, after).
std::pair<std::size_t, std::size_t> simplifyModel(Model& model, const SimplifyDesc& desc = {});

} // namespace assets
