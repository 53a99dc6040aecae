/*
 * Cuts a TrueType file down to the outlines of chosen glyphs, in memory, without renumbering any
 * glyph. KeepOutlines checks the table directory and the tables it needs, then has GlyphTable mark
 * the chosen glyphs and the parts composites are drawn from. The marked outlines are copied into a
 * new glyf with a loca to match, and WriteFont joins these to the other kept tables, copied as
 * they are. A failed check yields nullopt, never a partial font, and Font::CutTo then holds the
 * file whole.
 */
#include "engine/ui/outline_subset.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

using Bytes = std::vector<unsigned char>;

// The tables the text code reads (through stb_truetype): the rest (names, hinting
// programs, glyph names, substitutions) is never looked at.
constexpr std::array<const char*, 9> kKeptTables = {"cmap", "head", "hhea", "hmtx", "maxp",
                                                   "loca", "glyf", "kern", "GPOS"};

// Composite glyph flags.
constexpr uint16_t kArgsAreWords = 0x0001;
constexpr uint16_t kHasScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kHasXYScale = 0x0040;
constexpr uint16_t kHasTwoByTwo = 0x0080;

uint16_t U16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t U32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void Put16(Bytes& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v >> 8);
    out[at + 1] = uint8_t(v);
}
void Put32(Bytes& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

struct Table {
    size_t offset = 0;
    size_t length = 0;
};

// The table directory, checked against the file's size; none when it does not fit.
std::optional<std::map<std::string, Table>> ReadDirectory(const Bytes& file) {
    if (file.size() < 12) return std::nullopt;
    const uint32_t version = U32(file.data());
    if (version != 0x00010000 && version != 0x74727565) return std::nullopt;  // TrueType outlines only
    const size_t count = U16(file.data() + 4);
    if (12 + 16 * count > file.size()) return std::nullopt;
    std::map<std::string, Table> tables;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* entry = file.data() + 12 + 16 * i;
        const Table table{U32(entry + 8), U32(entry + 12)};
        // Comparing the length with what is left after the offset, instead of adding the two,
        // cannot wrap even where size_t has 32 bits.
        if (table.offset > file.size() || table.length > file.size() - table.offset) return std::nullopt;
        tables[std::string(reinterpret_cast<const char*>(entry), 4)] = table;
    }
    return tables;
}

class GlyphTable {
public:
    GlyphTable(const Bytes& file, Table loca, Table glyf, bool longOffsets, size_t count)
        : m_file(file), m_loca(loca), m_glyf(glyf), m_long(longOffsets), m_count(count) {}

    // loca holds one entry more than there are glyphs, since a glyph ends where the next begins:
    // 100 glyphs with short offsets need 202 bytes. Offset does no check of its own, so this must
    // hold before Range or Mark is called.
    bool Valid() const { return m_loca.length >= (m_count + 1) * (m_long ? 4 : 2); }
    size_t Count() const { return m_count; }
    /// The glyph's bytes within glyf: begin and end, or none out of bounds.
    std::optional<Table> Range(size_t glyph) const {
        const size_t begin = Offset(glyph), end = Offset(glyph + 1);
        if (begin > end || end > m_glyf.length) return std::nullopt;
        return Table{m_glyf.offset + begin, end - begin};
    }
    /// Marks the glyph and the parts of a composite one; false on a malformed composite.
    bool Mark(size_t glyph, std::vector<bool>& kept) const {
        std::vector<size_t> pending{glyph};
        while (!pending.empty()) {
            const size_t g = pending.back();
            pending.pop_back();
            // Glyphs already kept are skipped, which ends the walk when parts are shared or refer
            // back to each other. An index past the last glyph is dropped without failing the
            // face.
            if (g >= m_count || kept[g]) continue;
            kept[g] = true;
            const auto range = Range(g);
            if (!range) return false;
            // A negative contour count marks a composite; simple and empty glyphs have no parts to
            // follow.
            if (range->length < 10 || int16_t(U16(m_file.data() + range->offset)) >= 0) continue;
            if (!Components(*range, pending)) return false;
        }
        return true;
    }

private:
    size_t Offset(size_t glyph) const {
        const unsigned char* p = m_file.data() + m_loca.offset;
        return m_long ? U32(p + 4 * glyph) : size_t(U16(p + 2 * glyph)) * 2;
    }
    // The parts a composite glyph is drawn from.
    bool Components(Table range, std::vector<size_t>& out) const {
        size_t at = range.offset + 10;
        const size_t end = range.offset + range.length;
        for (;;) {
            if (at + 4 > end) return false;
            const uint16_t flags = U16(m_file.data() + at);
            out.push_back(U16(m_file.data() + at + 2));
            // A record's length depends on its flags: 0x0029 (word arguments, one scale, more to
            // come) takes 4 + 4 + 2 = 10 bytes. A wrong step would read the next part's index from
            // the wrong place.
            at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
            if (flags & kHasScale) at += 2;
            else if (flags & kHasXYScale) at += 4;
            else if (flags & kHasTwoByTwo) at += 8;
            if (!(flags & kMoreComponents)) return at <= end;
        }
    }

    const Bytes& m_file;
    Table m_loca, m_glyf;
    bool m_long;
    size_t m_count;
};

uint32_t Checksum(const Bytes& bytes, size_t offset, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t word = 0;
        // Bytes past the end count as zero, so a table of 5 bytes sums as two words, matching the
        // padding WriteFont leaves.
        for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < length ? bytes[offset + i + k] : 0);
        sum += word;
    }
    return sum;
}

// A file of `tables` (tag, bytes) in tag order, each on four bytes.
Bytes WriteFont(uint32_t version, const std::map<std::string, Bytes>& tables) {
    const size_t count = tables.size();
    // The header wants the largest power of two within the count: 9 tables give power 8 and log2
    // 3, so the fields at 6, 8 and 10 hold 128, 3 and 16.
    size_t power = 1, log2 = 0;
    while (power * 2 <= count) power *= 2, ++log2;
    size_t offset = 12 + 16 * count;
    size_t total = offset;
    for (const auto& [tag, bytes] : tables) total += (bytes.size() + 3) / 4 * 4;
    Bytes out(total, 0);
    Put32(out, 0, version);
    Put16(out, 4, uint32_t(count));
    Put16(out, 6, uint32_t(power * 16));
    Put16(out, 8, uint32_t(log2));
    Put16(out, 10, uint32_t(count * 16 - power * 16));
    size_t entry = 12;
    for (const auto& [tag, bytes] : tables) {
        std::memcpy(out.data() + entry, tag.data(), 4);
        if (!bytes.empty()) std::memcpy(out.data() + offset, bytes.data(), bytes.size());
        Put32(out, entry + 4, Checksum(out, offset, bytes.size()));
        Put32(out, entry + 8, uint32_t(offset));
        Put32(out, entry + 12, uint32_t(bytes.size()));
        entry += 16;
        offset += (bytes.size() + 3) / 4 * 4;
    }
    return out;
}

}  // namespace

std::optional<std::vector<unsigned char>> KeepOutlines(const std::vector<unsigned char>& file,
                                                       const std::vector<int>& glyphs) {
    const auto directory = ReadDirectory(file);
    if (!directory) return std::nullopt;
    const auto& tables = *directory;
    for (const char* needed : {"head", "maxp", "loca", "glyf"})
        if (!tables.count(needed)) return std::nullopt;
    const Table head = tables.at("head"), maxp = tables.at("maxp");
    if (head.length < 54 || maxp.length < 6) return std::nullopt;
    const bool longOffsets = U16(file.data() + head.offset + 50) != 0;
    const GlyphTable glyf(file, tables.at("loca"), tables.at("glyf"), longOffsets, U16(file.data() + maxp.offset + 4));
    if (!glyf.Valid()) return std::nullopt;

    std::vector<bool> kept(glyf.Count(), false);
    // Glyph 0 is the shape for characters the font lacks; it is kept whatever the list holds, so
    // the loop below can skip it.
    if (!glyf.Mark(0, kept)) return std::nullopt;
    for (int glyph : glyphs)
        if (glyph > 0 && !glyf.Mark(size_t(glyph), kept)) return std::nullopt;

    // Outlines of the kept glyphs, each on an even offset as the short offsets need;
    // the others left empty.
    Bytes outlines;
    // One entry for each glyph, kept or not, so glyph numbers stay valid in the tables copied
    // unchanged. With the middle one of three glyphs dropped, lengths 13 and 20 give offsets 0,
    // 14, 14 and 34: the dropped one begins and ends at 14.
    std::vector<size_t> offsets(glyf.Count() + 1, 0);
    for (size_t g = 0; g < glyf.Count(); ++g) {
        offsets[g] = outlines.size();
        if (!kept[g]) continue;
        const Table range = *glyf.Range(g);
        outlines.insert(outlines.end(), file.begin() + long(range.offset), file.begin() + long(range.offset + range.length));
        if (outlines.size() % 2) outlines.push_back(0);
    }
    offsets[glyf.Count()] = outlines.size();
    // Short entries store half the offset in 16 bits, so they reach 131070 bytes at most. The
    // format cannot be switched here, because head, which names it, is copied as it is.
    if (!longOffsets && outlines.size() / 2 > 0xFFFF) return std::nullopt;
    Bytes loca((glyf.Count() + 1) * (longOffsets ? 4 : 2), 0);
    for (size_t g = 0; g <= glyf.Count(); ++g) {
        if (longOffsets) Put32(loca, 4 * g, uint32_t(offsets[g]));
        else Put16(loca, 2 * g, uint32_t(offsets[g] / 2));
    }

    std::map<std::string, Bytes> written;
    for (const char* tag : kKeptTables) {
        auto it = tables.find(tag);
        if (it == tables.end()) continue;
        const Table t = it->second;
        written[tag] = Bytes(file.begin() + long(t.offset), file.begin() + long(t.offset + t.length));
    }
    // These replace the originals the loop has just copied, so they must come after it.
    written["loca"] = std::move(loca);
    written["glyf"] = std::move(outlines);
    return WriteFont(U32(file.data()), written);
}

}  // namespace engine
