#pragma once
// Handing the heap's free pages back to the system. Loading a scene builds big
// short-lived things (voxel fields for the navigation mesh, decoded files); the C
// library keeps what they freed for later use, so the process would go on holding
// its loading peak. Called once a scene has settled, never per frame.

namespace engine {

/// Returns the free pages of every heap arena to the system (where the C library can).
void ReturnFreeMemory();

}  // namespace engine
