#pragma once
// The renderer's GLSL ES 3.00 sources.

namespace engine::shaders {

/// Lit or unlit meshes: colour × texture, one directional light, up to
/// kMaxPointLights point or spot lights, ambient, linear fog.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
/// The sky gradient: one triangle covering the window at the far plane, drawn after
/// the opaque meshes so that only the pixels they left empty are shaded.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
/// Camera-facing particle quads built on the CPU.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
/// UI quads in window pixels.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

inline constexpr int kMaxPointLights = 8;

}  // namespace engine::shaders
