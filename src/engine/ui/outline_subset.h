#pragma once
// A TrueType face cut down to the outlines of chosen glyphs, so a font in memory holds
// the few kilobytes of outlines its atlases bake instead of the whole file. Glyph
// indices, metrics, kerning and the character map stay as they are: text lays out the
// same, and a glyph whose outline was left out has an empty box.

#include <optional>
#include <vector>

namespace engine {

/// The face in `file` (a plain TrueType file) with only the tables text layout reads
/// and the outlines of `glyphs`, of glyph 0 and of the parts they are composed of.
/// None when the face is not one it can cut (a collection, outlines that are not
/// TrueType's, tables that lie outside the file): the caller then keeps the file.
std::optional<std::vector<unsigned char>> KeepOutlines(const std::vector<unsigned char>& file,
                                                       const std::vector<int>& glyphs);

}  // namespace engine
