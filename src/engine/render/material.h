#pragma once
// How a mesh's surface looks: a colour, an optional main texture (multiplied by the
// colour) and whether the lights shade it. A colour with alpha below 1 is drawn
// blended, after the opaque objects, farthest first.

#include <array>

#include "engine/math/types.h"
#include "engine/render/texture_ref.h"

namespace engine {

class Material {
public:
    Color color{1.0f};
    TextureRef mainTexture;
    /// Texture coordinates are scaled, then offset (tiling a floor).
    Vec2 textureScale{1.0f};
    Vec2 textureOffset{0.0f};
    /// Above 0: the texture repeats every `worldTileSize` metres of the surface, whatever
    /// the object's size or scale (coordinates come from the world position, projected
    /// along the axis the surface faces most), so a long wall is not a stretched smear.
    /// 0: the mesh's own texture coordinates (× scale + offset).
    float worldTileSize = 0.0f;
    /// A grey map multiplied in at `detailScale` repeats per repeat of the main texture
    /// (50 % grey changes nothing): fine grain that keeps close surfaces from looking flat.
    TextureRef detailTexture;
    float detailScale = 4.0f;
    /// Splatting: when any is set, the surface mixes these three textures (at the main
    /// texture's coordinates) by the mesh's vertex colours, red, green and blue being
    /// the weights; the main texture is then unused. Terrain blends grass, dirt and rock.
    std::array<TextureRef, 3> splatTextures;

    /// Above 0: surfaces farther than this from the camera (metres, to their bounds) are
    /// not drawn, so far trees and small props cost nothing. 0: always drawn.
    float drawDistance = 0.0f;

    bool IsSplatted() const { return splatTextures[0] || splatTextures[1] || splatTextures[2]; }
    /// Unlit: the colour (× texture) as is, without lights or ambient; fog still applies.
    bool unlit = false;

    bool IsTransparent() const { return color.a < 1.0f; }
};

}  // namespace engine
