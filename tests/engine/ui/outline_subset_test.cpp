// Cutting a face down to chosen outlines: what is kept draws as before, what is left
// out is empty, and a damaged face is refused rather than read out of bounds.

#include "engine/ui/outline_subset.h"

#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ui/ui_assets.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened gives an empty vector rather than an error, so each test asserts
// that the face is not empty before reading offsets from it.
Bytes DefaultFace() {
    std::ifstream in(engine::UiAssets::kDefaultFont, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Font files store numbers with the highest byte first, whatever the machine's own order, so
// values are put together byte by byte. There is no bounds check: the caller must keep `at + 3`
// inside the data.
uint32_t Read32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void Write16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
void Write32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Where a table starts in the file.
size_t TableOffset(const Bytes& face, const char* tag) {
    // Bytes 4 and 5 hold the number of tables. The directory starts at byte 12 with 16 bytes an
    // entry: the tag first and the table's offset 8 bytes in. Zero can mean "not found" because
    // the file's own header sits there.
    const size_t count = size_t(face[4]) << 8 | face[5];
    for (size_t i = 0; i < count; ++i)
        if (std::string(reinterpret_cast<const char*>(&face[12 + 16 * i]), 4) == tag) return Read32(face, 12 + 16 * i + 8);
    return 0;
}

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Box&) const = default;
};

// The box is in whole pixels at a small fixed scale. A glyph without an outline gives four zeros,
// which equals a default Box, and that is how the tests recognise one that was left out.
Box BoxOf(const Bytes& face, int glyph) {
    stbtt_fontinfo info;
    EXPECT_TRUE(stbtt_InitFont(&info, face.data(), 0));
    Box box;
    stbtt_GetGlyphBitmapBox(&info, glyph, 0.05f, 0.05f, &box.x0, &box.y0, &box.x1, &box.y1);
    return box;
}

int GlyphOf(const Bytes& face, char32_t c) {
    stbtt_fontinfo info;
    EXPECT_TRUE(stbtt_InitFont(&info, face.data(), 0));
    return stbtt_FindGlyphIndex(&info, int(c));
}

TEST(OutlineSubsetTest, KeptGlyphsAndTheirPartsDrawAsBeforeAndTheRestAreEmpty) {
    const Bytes face = DefaultFace();
    ASSERT_FALSE(face.empty());
    const int a = GlyphOf(face, 'A'), eAcute = GlyphOf(face, U'\u00e9'), e = GlyphOf(face, 'e');
    const int omega = GlyphOf(face, U'\u03a9');
    const auto cut = engine::KeepOutlines(face, {a, eAcute});
    ASSERT_TRUE(cut);
    EXPECT_LT(cut->size(), face.size() / 3);
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, cut->data(), 0));
    EXPECT_EQ(stbtt_FindGlyphIndex(&info, int(U'\u03a9')), omega) << "the character map stays whole";
    EXPECT_EQ(BoxOf(*cut, a), BoxOf(face, a));
    EXPECT_EQ(BoxOf(*cut, eAcute), BoxOf(face, eAcute));
    EXPECT_EQ(BoxOf(*cut, omega), Box{});
    // An accented letter is drawn from the plain one and its accent: the parts come along.
    EXPECT_EQ(BoxOf(*cut, e), BoxOf(face, e)) << "the letter under the accent";
}

// Guards the cutter's reads: each damage must be refused, never followed out of bounds.
TEST(OutlineSubsetTest, DamagedFacesAreRefused) {
    const Bytes face = DefaultFace();
    ASSERT_FALSE(face.empty());
    const int a = GlyphOf(face, 'A');
    const size_t loca = TableOffset(face, "loca"), maxp = TableOffset(face, "maxp");
    ASSERT_TRUE(loca && maxp);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // Glyph a's outline ends where the next one begins, so entry a + 1 of the offset table is the
    // one to spoil. The glyph count sits 4 bytes into `maxp`; raising it to 0xffff makes it
    // promise more offsets than the table has.
    const Case cases[] = {
        {"cut short", [](Bytes& b) { b.resize(b.size() / 2); }},
        {"only the directory", [](Bytes& b) { b.resize(12 + 16 * 4); }},
        {"an outline past the end of its table",
         [&](Bytes& b) { Write32(b, loca + 4 * size_t(a + 1), 0x7fffffff); }},
        {"more glyphs than offsets", [&](Bytes& b) { Write16(b, maxp + 4, 0xffff); }},
        {"a CFF face", [](Bytes& b) { Write32(b, 0, 0x4f54544f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each damage is done to a fresh copy, so a refusal can be put down to that one case.
        Bytes damaged = face;
        c.damage(damaged);
        EXPECT_FALSE(engine::KeepOutlines(damaged, {a}));
    }
}

TEST(OutlineSubsetTest, AGlyphMadeOfItselfIsKeptOnce) {
    Bytes face = DefaultFace();
    ASSERT_FALSE(face.empty());
    const int eAcute = GlyphOf(face, U'\u00e9');
    const size_t loca = TableOffset(face, "loca"), glyf = TableOffset(face, "glyf");
    const size_t at = glyf + Read32(face, loca + 4 * size_t(eAcute));
    ASSERT_LT(int16_t(face[at] << 8 | face[at + 1]), 0) << "a composite glyph";
    // A composite glyph has a 10-byte header, then its first part: 2 bytes of flags and 2 of glyph
    // index. Pointing that index back at the glyph would send a search that does not remember
    // visited glyphs round for good.
    Write16(face, at + 10 + 2, uint16_t(eAcute));  // its first part is itself
    EXPECT_TRUE(engine::KeepOutlines(face, {eAcute}));
}

}  // namespace
