#pragma once
// The renderer's GLSL ES 3.00 sources.

#include <string>

namespace engine::shaders {

/// Lit or unlit meshes: colour × texture, one directional light, up to
/// kMaxPointLights point or spot lights, ambient (per pixel, or per vertex with
/// kMeshVertexLights), linear fog. Neither stage has a version line: both are
/// compiled per variant after MeshVariantDefines and kMeshPointLightSum.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
/// The light and eye uniforms, the point and spot lights' uniforms and their sum at a
/// point, shared by both stages (the one that lights the variant uses them).
extern const char* const kMeshPointLightSum;

/// The features of a mesh shader variant, one bit each.
enum MeshFeature : unsigned {
    kMeshSplat = 1u << 0,        // three layers mixed by vertex colour
    kMeshTextured = 1u << 1,     // colour × main texture (ignored when splatted)
    kMeshDetail = 1u << 2,       // a detail map multiplied in
    kMeshLit = 1u << 3,          // ambient and the directional light
    kMeshPointLights = 1u << 4,  // point and spot lights too (with kMeshLit)
    kMeshFog = 1u << 5,
    // With kMeshSplat: the layers a part shows (one alone is fetched without mixing).
    kMeshLayer0 = 1u << 6,
    kMeshLayer1 = 1u << 7,
    kMeshLayer2 = 1u << 8,
    // With kMeshLit: the light (and the fog's distance) taken at the vertices, not at each pixel.
    kMeshVertexLights = 1u << 9,
    // Copies of one mesh in one draw, their matrices and colours per instance.
    kMeshInstanced = 1u << 10,
};
inline constexpr unsigned kMeshLayers = kMeshLayer0 | kMeshLayer1 | kMeshLayer2;
inline constexpr unsigned kMeshVariantCount = 1u << 11;
/// The version line and the #defines that select a variant's features.
std::string MeshVariantDefines(unsigned variant);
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
