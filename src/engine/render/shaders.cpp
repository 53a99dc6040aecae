/*
 * Holds the GLSL sources for meshes, sky, particles and UI, and writes the preamble that picks a
 * mesh variant. A mesh stage is joined from three texts in order: MeshVariantDefines' result,
 * kMeshPointLightSum, then kMeshVertex or kMeshFragment, because the later ones rely on the
 * defines, precision and uniforms before them. Both stages need the same variant, or their inputs
 * and outputs stop matching: vInstanceColor exists only with INSTANCED. The sky, particle and UI
 * sources carry their own version line, compile as they stand and choose their features by
 * uniforms while drawing.
 */
#include "engine/render/shaders.h"

#include <string>
#include <utility>

namespace engine::shaders {

// Both stages' precision and the light and eye uniforms either stage may read; with
// LAMPS defined, the point and spot lights' uniforms and their sum at a point. The
// software renderer runs the loop's body for every pixel, whether the light reaches it
// or not (a branch skipping far ones saved nothing), so the body is kept short: no
// branches, one inverse square root, and the cone, a clamped ramp, only in the second
// loop, over the spots.
const char* const kMeshPointLightSum = R"(
precision highp float;
precision highp int;
uniform vec3 uAmbient;
uniform vec3 uLightDirection;  // the way the directional light travels
uniform vec3 uLightColor;      // zero without a directional light
uniform vec3 uCameraPosition;
#if defined(LAMPS)
uniform int uPointCount;
uniform int uSpotFirst;  // point lights come first, then spots
uniform vec4 uPointPositionRange[8];  // xyz position, w 1 / range²
uniform vec3 uPointColor[8];
uniform vec4 uSpotDirection[8];  // xyz back along the spot's axis, w unused
uniform vec2 uSpotCone[8];       // scale and offset of the cone's ramp
// How much of lamp i reaches the point (its fading with distance, squared) and the
// way to it.
float LampReach(int i, vec3 position, out vec3 l) {
    vec3 toLight = uPointPositionRange[i].xyz - position;
    float squared = dot(toLight, toLight);
    l = toLight * inversesqrt(max(squared, 1e-8));
    float fade = max(1.0 - squared * uPointPositionRange[i].w, 0.0);
    return fade * fade;
}
vec3 PointLightSum(vec3 position, vec3 n) {
    vec3 sum = vec3(0.0);
    vec3 l;
    for (int i = 0; i < uSpotFirst; ++i) {
        float reach = LampReach(i, position, l);
        sum += uPointColor[i] * (max(dot(n, l), 0.0) * reach);
    }
    for (int i = uSpotFirst; i < uPointCount; ++i) {
        float reach = LampReach(i, position, l);
        float cone = clamp(dot(l, uSpotDirection[i].xyz) * uSpotCone[i].x + uSpotCone[i].y, 0.0, 1.0);
        sum += uPointColor[i] * (max(dot(n, l), 0.0) * reach * cone);
    }
    return sum;
}
#endif
)";

// Compiled after MeshVariantDefines too: instanced variants take each copy's matrices
// and material colour from per-instance attributes in place of uniforms. Small or finely
// cut surfaces (VERTEX_LIGHTS) are lit here, once per vertex, and their distance from the
// eye for the fog taken here too: each pixel then only blends the two.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
#if defined(INSTANCED)
layout(location = 4) in mat4 aModel;         // locations 4 to 7
layout(location = 8) in mat3 aNormalMatrix;  // locations 8 to 10
layout(location = 11) in vec4 aInstanceColor;
flat out vec4 vInstanceColor;
#define uModel aModel
#define uNormalMatrix aNormalMatrix
#else
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
#endif
uniform mat4 uViewProjection;
uniform vec4 uTextureTransform;  // scale xy, offset zw
uniform float uWorldTile;        // metres per repeat; 0: the mesh's coordinates
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vLight;         // VERTEX_LIGHTS: the whole light at the vertex
out float vEyeDistance;  // VERTEX_LIGHTS: the fog's distance at the vertex
void main() {
    vColor = aColor;
#if defined(INSTANCED)
    vInstanceColor = aInstanceColor;
#endif
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    if (uWorldTile > 0.0) {
        // Project along the axis the surface faces most: walls of any size keep one texel size.
        vec3 a = abs(vNormal);
        vec2 planar = a.x >= a.y && a.x >= a.z ? world.zy : (a.y >= a.z ? world.xz : world.xy);
        vUv = planar / uWorldTile + uTextureTransform.zw;
    } else {
        vUv = aUv * uTextureTransform.xy + uTextureTransform.zw;
    }
#if defined(VERTEX_LIGHTS) && defined(LIT)
    vec3 n = normalize(vNormal);
    vLight = uAmbient + uLightColor * max(dot(n, -uLightDirection), 0.0);
#if defined(LAMPS)
    vLight += PointLightSum(world.xyz, n);
#endif
#else
    vLight = vec3(0.0);
#endif
#if defined(VERTEX_LIGHTS) && defined(FOG)
    vEyeDistance = length(world.xyz - uCameraPosition);
#else
    vEyeDistance = 0.0;
#endif
    gl_Position = uViewProjection * world;
}
)";

// Compiled once per variant with the features a material uses defined (see
// MeshVariantDefines): the software renderer pays for every instruction of every pixel,
// so a surface skips the fetches and loops it does not need.
const char* const kMeshFragment = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vLight;
in float vEyeDistance;
#if defined(INSTANCED)
flat in vec4 vInstanceColor;
#define uColor vInstanceColor
#else
uniform vec4 uColor;
#endif
uniform sampler2D uMainTexture;
uniform sampler2D uLayer0;
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform sampler2D uDetailTexture;
uniform float uDetailScale;
uniform vec3 uFog;  // start, end
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec4 base = uColor;
#if defined(SPLAT) && defined(MIXED)
    vec3 w = vColor.rgb / max(vColor.r + vColor.g + vColor.b, 1e-4);
    // Only the layers this part shows are fetched; within it, blocks of pixels that
    // need a layer not at all skip its fetch. Gradients are taken outside the
    // branches, where they are defined.
    vec2 dx = dFdx(vUv), dy = dFdy(vUv);
    vec4 mixed = vec4(0.0);
#if defined(LAYER0)
    if (w.r > 0.004) mixed += textureGrad(uLayer0, vUv, dx, dy) * w.r;
#endif
#if defined(LAYER1)
    if (w.g > 0.004) mixed += textureGrad(uLayer1, vUv, dx, dy) * w.g;
#endif
#if defined(LAYER2)
    if (w.b > 0.004) mixed += textureGrad(uLayer2, vUv, dx, dy) * w.b;
#endif
    base *= mixed;
#elif defined(SPLAT)
    // One layer over the whole part: its weight is 1 everywhere, one plain fetch.
#if defined(LAYER0)
    base *= texture(uLayer0, vUv);
#elif defined(LAYER1)
    base *= texture(uLayer1, vUv);
#else
    base *= texture(uLayer2, vUv);
#endif
#elif defined(TEXTURED)
    base *= texture(uMainTexture, vUv);
#endif
#if defined(DETAIL)
    base.rgb *= 2.0 * texture(uDetailTexture, vUv * uDetailScale).rgb;
#endif
    vec3 color = base.rgb;
#if defined(LIT) && defined(VERTEX_LIGHTS)
    color *= vLight;
#elif defined(LIT)
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient + uLightColor * max(dot(n, -uLightDirection), 0.0);
#if defined(LAMPS)
    light += PointLightSum(vWorldPosition, n);
#endif
    color *= light;
#endif
#if defined(FOG)
#if defined(VERTEX_LIGHTS)
    float distance = vEyeDistance;
#else
    float distance = length(vWorldPosition - uCameraPosition);
#endif
    float clear = clamp((uFog.y - distance) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
    color = mix(uFogColor, color, clear);
#endif
    fragColor = vec4(color, base.a);
}
)";

// Maps feature bits to the names the mesh sources test with #if defined. Bits without effect on
// the text are dropped: lamps or vertex lights without kMeshLit, and layer bits without
// kMeshSplat, give the same source as the variant without them.
std::string MeshVariantDefines(unsigned variant) {
    // GLSL ES accepts the version directive only at the very start, so this text must come first
    // in the joined source.
    std::string defines = "#version 300 es\n";
    const std::pair<unsigned, const char*> features[] = {
        {kMeshSplat, "SPLAT"}, {kMeshTextured, "TEXTURED"},        {kMeshDetail, "DETAIL"},
        {kMeshLit, "LIT"},     {kMeshFog, "FOG"},
        {kMeshInstanced, "INSTANCED"},
    };
    // Splat and textured may both be set; both names are then defined, and the fragment stage
    // tests SPLAT first, so the main texture is not fetched.
    for (const auto& [bit, name] : features)
        if (variant & bit) defines += std::string("#define ") + name + "\n";
    // Lamps only add to the light of a lit surface, so an unlit one is spared the uniforms and
    // both loops.
    if (variant & kMeshPointLights && variant & kMeshLit) defines += "#define LAMPS\n";
    if (variant & kMeshVertexLights && variant & kMeshLit) defines += "#define VERTEX_LIGHTS\n";
    if (variant & kMeshSplat) {
        // A splatted variant names its layers; none named means all three.
        const unsigned layers = (variant & kMeshLayers) ? variant & kMeshLayers : kMeshLayers;
        // The index becomes the digit in LAYER0 to LAYER2, which picks the sampler uLayer0 to
        // uLayer2 and the red, green or blue vertex weight, so this order must hold.
        const unsigned bits[] = {kMeshLayer0, kMeshLayer1, kMeshLayer2};
        int count = 0;
        for (int layer = 0; layer < 3; ++layer)
            if (layers & bits[layer]) {
                defines += "#define LAYER" + std::to_string(layer) + "\n";
                ++count;
            }
        // MIXED turns on weighing by vertex colour. Layers 0 and 2 give LAYER0, LAYER2 and MIXED;
        // layer 1 alone gives just LAYER1 and one unweighted fetch; no layer bits give all three
        // and MIXED.
        if (count > 1) defines += "#define MIXED\n";
    }
    return defines;
}

// Covers the screen with one triangle made from gl_VertexID, so it is drawn as three vertices and
// reads no attributes. The corners reach 3 because the visible square from -1 to 1 then lies
// wholly inside, without the diagonal seam of two triangles. With z equal to w the depth comes out
// as 1, the farthest value: against a buffer cleared to 1 the depth test must let equal values
// pass.
const char* const kSkyVertex = R"(#version 300 es
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
out vec3 vDirection;
void main() {
    vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
    vec2 ndc = corners[gl_VertexID];
    // Points of the far plane: w is the same across it, so the view direction is
    // linear over the screen and can be interpolated.
    vec4 far = uInverseViewProjection * vec4(ndc, 1.0, 1.0);
    vDirection = far.xyz / far.w - uCameraPosition;
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

// Colours the sky by the height h of the view direction. The square root makes the horizon colour
// give way quickly: at h = 0.25 the blend is already half way to the top colour. Haze covers the
// horizon fully and ends at height uHaze.a; the test also keeps smoothstep from getting two equal
// edges, which is undefined. A uSunSize of 1 or more leaves the sun out. Otherwise three squarings
// and the final product raise c to the 16th power for the glow: c = 0.9 gives about 0.185, a
// quarter of which is added. The disc is blended over it with a thin soft edge.
const char* const kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 vDirection;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDirection;  // towards the sun; zero: no sun
uniform vec3 uSunColor;
uniform float uSunSize;      // cosine of the disc's radius
uniform vec4 uHaze;          // fog colour, height of the haze band (0: none)
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDirection);
    float h = d.y;
    // One root and one blend toward the top or the bottom colour: both sides of a
    // choice would be worked out for every pixel.
    vec3 color = mix(uHorizon, h >= 0.0 ? uTop : uBottom, sqrt(abs(h)));
    if (uHaze.a > 0.0) color = mix(uHaze.rgb, color, smoothstep(0.0, uHaze.a, abs(h)));
    if (uSunSize < 1.0) {
        float c = max(dot(d, uSunDirection), 0.0);
        float glow = c * c;
        glow *= glow;
        glow *= glow;
        color += uSunColor * (0.25 * glow * glow);
        color = mix(color, uSunColor * 1.2 + 0.25, smoothstep(uSunSize - 0.00015, uSunSize, c));
    }
    fragColor = vec4(color, 1.0);
}
)";

// Positions arrive in world space, as there is no model matrix; that is why the fragment stage can
// measure its fog distance from aPosition passed on unchanged.
const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorldPosition;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorldPosition = aPosition;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Without a texture the particle is a round dot: r is 0 at the centre of the quad and 1 at the
// middle of its sides, and alpha holds up to 0.5, halves at 0.75 and is gone at 1, so the corners
// never show. Fog is switched by uFog.z and runs from start x to end y: from 10 to 50, a distance
// of 30 gives clear = 0.5. The additive case changes alpha alone, so it fades only under a blend
// that weighs the source by its alpha.
const char* const kParticleFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorldPosition;
uniform sampler2D uTexture;
uniform float uTextured;
uniform float uAdditive;
uniform vec3 uCameraPosition;
uniform vec3 uFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec4 color = vColor;
    if (uTextured > 0.5) {
        color *= texture(uTexture, vUv);
    } else {
        float r = length(vUv * 2.0 - 1.0);
        color.a *= 1.0 - smoothstep(0.5, 1.0, r);
    }
    if (uFog.z > 0.5) {
        float distance = length(vWorldPosition - uCameraPosition);
        float clear = clamp((uFog.y - distance) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
        // Added light fades out in fog; blended colour fades toward the fog.
        if (uAdditive > 0.5) color.a *= clear;
        else color.rgb = mix(uFogColor, color.rgb, clear);
    }
    fragColor = color;
}
)";

// Takes positions in the units of uScreen with the origin at the top left and y downward, and
// flips y for clip space: on a 1280 × 720 screen, (640, 180) becomes (0, 0.5). Both sides of
// uScreen must be above zero. Every vertex gets the same depth, so depth cannot order overlapping
// elements.
const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// With uAlphaOnly the texture gives only coverage and the vertex gives the colour. A texture
// holding just an alpha channel samples its colour as 0, so the plain product used for pictures
// would turn it black. The precision line is required, since GLSL ES sets no default for floats in
// fragment shaders.
const char* const kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform float uAlphaOnly;
out vec4 fragColor;
void main() {
    vec4 texel = texture(uTexture, vUv);
    fragColor = uAlphaOnly > 0.5 ? vec4(vColor.rgb, vColor.a * texel.a) : vColor * texel;
}
)";

}  // namespace engine::shaders
