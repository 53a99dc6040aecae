#pragma once
// Deterministic 2D gradient noise for procedural variation (camera shake, flicker).

namespace engine {

/// Smooth gradient noise at (x, y) in [0, 1]; 0.5 at every integer lattice point.
/// The same inputs always give the same value; the pattern repeats every 256 units.
float PerlinNoise(float x, float y);

}  // namespace engine
