#pragma once
// How a texture is to be sampled, kept beside its image as plain data for the renderer. The
// defaults are those of an ordinary colour-less image texture: linear data, flipped on upload
// (v = 0 is the image's bottom row), bilinear magnification, trilinear minification, clamped.
namespace assets {

enum class ColorSpace { Linear, SRGB };
enum class Filter { Nearest, Linear, NearestMipmapNearest, LinearMipmapNearest, NearestMipmapLinear, LinearMipmapLinear };
enum class Wrap { ClampToEdge, Repeat, MirroredRepeat };

struct TextureSettings {
    ColorSpace colorSpace = ColorSpace::Linear;
    bool flipY = true;
    Filter magFilter = Filter::Linear;
    Filter minFilter = Filter::LinearMipmapLinear;
    Wrap wrapS = Wrap::ClampToEdge;
    Wrap wrapT = Wrap::ClampToEdge;
    float repeatU = 1.0f;
    float repeatV = 1.0f;
    bool operator==(const TextureSettings&) const = default;
};

} // namespace assets
