// Writes the game's sounds as 16-bit mono 44.1 kHz WAV files into the directory given
// on the command line: the menu sounds (click, gameplay_loop, success, failure), the
// guns' shot, reload, empty-click and switch sounds, and the impact sounds by surface.
// The output is the same on every run and every machine (no library random numbers,
// no clock), so a rebuild never changes the assets.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Samples = std::vector<double>;

/// xorshift32: the same sequence everywhere, unlike the standard distributions.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 1u) {}
    /// Uniform in [-1, 1].
    double Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<double>(m_state) / 2147483647.5 - 1.0;
    }

private:
    uint32_t m_state;
};

int SampleCount(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

double NoteFrequency(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

/// Rounds a frequency so it completes a whole number of cycles in `seconds`: a tone
/// held across the end of a loop then meets its own start exactly.
double WholeCycles(double frequency, double seconds) { return std::round(frequency * seconds) / seconds; }

/// Attack to full level, exponential decay, and a release that reaches exactly zero
/// at `length`: every note starts and ends silent, so nothing clicks.
double Envelope(double t, double length, double attack, double decay, double release) {
    if (t < 0.0 || t >= length) return 0.0;
    double level = t < attack ? t / attack : std::exp(-(t - attack) / decay);
    if (t > length - release) level *= (length - t) / release;
    return level;
}

/// A tone with a few harmonics, added into `out` from `start` for `length` seconds.
void AddNote(Samples& out, double start, double length, double frequency, double gain, double attack, double decay,
             double release, const std::vector<double>& harmonics, double bendPerSecond = 0.0) {
    const int first = SampleCount(start);
    const int count = SampleCount(length);
    double phase = 0.0;
    for (int i = 0; i < count && first + i < static_cast<int>(out.size()); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double value = 0.0;
        for (size_t h = 0; h < harmonics.size(); ++h)
            value += harmonics[h] * std::sin(phase * static_cast<double>(h + 1));
        out[static_cast<size_t>(first + i)] += gain * Envelope(t, length, attack, decay, release) * value;
        // Integrating the frequency keeps a pitch bend free of phase jumps.
        phase += kTwoPi * frequency * std::pow(2.0, bendPerSecond * t / 12.0) / kRate;
    }
}

/// Scales the whole sound so its loudest sample reaches `peak`.
void Normalize(Samples& samples, double peak) {
    double loudest = 0.0;
    for (double s : samples) loudest = std::max(loudest, std::fabs(s));
    if (loudest > 0.0)
        for (double& s : samples) s *= peak / loudest;
}

Samples Click() {
    Samples out(static_cast<size_t>(SampleCount(0.040)), 0.0);
    Noise noise(0x5EED1234u);
    const double length = 0.040;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double body = 0.55 * std::sin(kTwoPi * 2400.0 * t) + 0.45 * noise.Next();
        out[i] = body * Envelope(t, length, 0.0008, 0.006, 0.004);
    }
    Normalize(out, 0.7);
    return out;
}

Samples GameplayLoop() {
    // Four chords of one second each at 120 beats a minute, A minor: Am F C G.
    constexpr double kLoop = 4.0;
    Samples out(static_cast<size_t>(SampleCount(kLoop)), 0.0);
    struct Chord {
        int bass;
        int notes[3];
    };
    const Chord chords[] = {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};
    const std::vector<double> pad = {1.0, 0.25, 0.08};
    const std::vector<double> pluck = {1.0, 0.5, 0.25, 0.12};
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& chord = chords[bar];
        const double barStart = bar * 1.0;
        for (int note : chord.notes)
            AddNote(out, barStart, 1.0, WholeCycles(NoteFrequency(note), kLoop), 0.11, 0.03, 2.0, 0.08, pad);
        // Bass on the eighths: root, root, octave, root.
        const int pattern[] = {0, 0, 12, 0};
        for (int step = 0; step < 4; ++step)
            AddNote(out, barStart + step * 0.25, 0.25, WholeCycles(NoteFrequency(chord.bass + pattern[step]), kLoop),
                    0.35, 0.004, 0.12, 0.02, pluck);
    }
    // A soft off-beat tick keeps time; each one starts and ends silent.
    Noise noise(0xB0A7u);
    for (int beat = 0; beat < 8; ++beat) {
        const int first = SampleCount(beat * 0.5 + 0.25);
        const double length = 0.03;
        for (int i = 0; i < SampleCount(length); ++i) {
            const double t = static_cast<double>(i) / kRate;
            out[static_cast<size_t>(first + i)] += 0.05 * noise.Next() * Envelope(t, length, 0.001, 0.008, 0.005);
        }
    }
    Normalize(out, 0.8);
    return out;
}

Samples Success() {
    // C E G C rising, the last note held.
    Samples out(static_cast<size_t>(SampleCount(1.2)), 0.0);
    const int notes[] = {72, 76, 79, 84};
    const std::vector<double> bright = {1.0, 0.35, 0.15, 0.05};
    for (int i = 0; i < 4; ++i) {
        const double start = i * 0.12;
        const double length = 1.2 - start;
        AddNote(out, start, length, NoteFrequency(notes[i]), i == 3 ? 0.4 : 0.3, 0.005, i == 3 ? 0.35 : 0.18, 0.15,
                bright);
    }
    Normalize(out, 0.8);
    return out;
}

Samples Failure() {
    // G F# F falling, then E held and sagging.
    Samples out(static_cast<size_t>(SampleCount(1.5)), 0.0);
    const int notes[] = {67, 66, 65, 64};
    const std::vector<double> dull = {1.0, 0.0, 1.0 / 9.0, 0.0, 1.0 / 25.0};
    for (int i = 0; i < 3; ++i) AddNote(out, i * 0.3, 0.3, NoteFrequency(notes[i]), 0.4, 0.01, 0.5, 0.05, dull);
    AddNote(out, 0.9, 0.6, NoteFrequency(notes[3]), 0.4, 0.01, 0.6, 0.2, dull, -2.0);
    Normalize(out, 0.8);
    return out;
}

// Weapon and impact sounds: filtered noise bursts for the blast and the impacts,
// short tones for the metal parts.

/// Noise through a one-pole low-pass of `cutoff` Hz under a fast-attack decay, added
/// into `out` from `start`.
void AddNoiseBurst(Samples& out, double start, double length, double cutoff, double gain, double decay, uint32_t seed) {
    Noise noise(seed);
    const double alpha = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
    double filtered = 0.0;
    const int first = SampleCount(start);
    for (int i = 0; i < SampleCount(length) && first + i < static_cast<int>(out.size()); ++i) {
        const double t = static_cast<double>(i) / kRate;
        filtered += alpha * (noise.Next() - filtered);
        out[static_cast<size_t>(first + i)] += gain * filtered * Envelope(t, length, 0.0015, decay, length * 0.3);
    }
}

Samples Shot(double length, double cutoff, double thumpNote, double decay, uint32_t seed) {
    Samples out(static_cast<size_t>(SampleCount(length)), 0.0);
    AddNoiseBurst(out, 0.0, length, cutoff, 1.0, decay, seed);
    AddNote(out, 0.0, length * 0.6, NoteFrequency(static_cast<int>(thumpNote)), 0.6, 0.002, decay * 0.8, 0.02,
            {1.0, 0.3}, -24.0);
    Normalize(out, 0.9);
    return out;
}

Samples RifleShot() { return Shot(0.35, 3500.0, 40, 0.06, 0xA11F1Eu); }
Samples PistolShot() { return Shot(0.25, 5000.0, 47, 0.04, 0x9157A1u); }
Samples ShotgunShot() { return Shot(0.55, 2200.0, 33, 0.12, 0x5B07Cu); }

/// A short metallic tick: a high tone with a noise edge.
void AddTick(Samples& out, double start, double frequency, double gain, uint32_t seed) {
    AddNote(out, start, 0.05, frequency, gain, 0.0005, 0.01, 0.01, {1.0, 0.0, 0.4});
    AddNoiseBurst(out, start, 0.03, 6000.0, gain * 0.8, 0.006, seed);
}

Samples EmptyClick() {
    Samples out(static_cast<size_t>(SampleCount(0.08)), 0.0);
    AddTick(out, 0.0, 3100.0, 0.8, 0xE3u);
    Normalize(out, 0.6);
    return out;
}

Samples Reload() {
    // Magazine out, magazine in, slide back and forward.
    Samples out(static_cast<size_t>(SampleCount(0.9)), 0.0);
    AddTick(out, 0.05, 1800.0, 0.6, 0x71u);
    AddNoiseBurst(out, 0.1, 0.15, 1500.0, 0.35, 0.05, 0x72u);
    AddTick(out, 0.45, 2200.0, 0.9, 0x73u);
    AddTick(out, 0.68, 1600.0, 0.7, 0x74u);
    AddTick(out, 0.78, 2600.0, 0.8, 0x75u);
    Normalize(out, 0.7);
    return out;
}

Samples WeaponSwitch() {
    Samples out(static_cast<size_t>(SampleCount(0.25)), 0.0);
    AddTick(out, 0.0, 2000.0, 0.7, 0x51u);
    AddTick(out, 0.12, 2500.0, 0.6, 0x52u);
    Normalize(out, 0.6);
    return out;
}

Samples ImpactConcrete() {
    Samples out(static_cast<size_t>(SampleCount(0.22)), 0.0);
    AddNoiseBurst(out, 0.0, 0.22, 2500.0, 1.0, 0.03, 0xC0C0u);
    Normalize(out, 0.7);
    return out;
}

Samples ImpactMetal() {
    Samples out(static_cast<size_t>(SampleCount(0.45)), 0.0);
    AddNoiseBurst(out, 0.0, 0.05, 7000.0, 0.6, 0.01, 0x3E7Au);
    AddNote(out, 0.0, 0.45, 1870.0, 0.5, 0.001, 0.12, 0.05, {1.0, 0.0, 0.3, 0.0, 0.2});
    AddNote(out, 0.0, 0.45, 2730.0, 0.3, 0.001, 0.08, 0.05, {1.0});
    Normalize(out, 0.7);
    return out;
}

Samples ImpactWood() {
    Samples out(static_cast<size_t>(SampleCount(0.25)), 0.0);
    AddNoiseBurst(out, 0.0, 0.12, 1800.0, 0.8, 0.02, 0x300Du);
    AddNote(out, 0.0, 0.25, 310.0, 0.6, 0.001, 0.05, 0.04, {1.0, 0.5, 0.2});
    Normalize(out, 0.7);
    return out;
}

Samples ImpactFlesh() {
    Samples out(static_cast<size_t>(SampleCount(0.2)), 0.0);
    AddNoiseBurst(out, 0.0, 0.2, 700.0, 1.0, 0.04, 0xF1E5u);
    AddNote(out, 0.0, 0.2, 90.0, 0.5, 0.002, 0.05, 0.03, {1.0}, -12.0);
    Normalize(out, 0.7);
    return out;
}

void Put16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

/// Writes a 16-bit mono file; false (with a message) when it cannot be written.
bool WriteWav(const std::filesystem::path& path, const Samples& samples) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string bytes;
    bytes.reserve(44 + dataBytes);
    bytes += "RIFF";
    Put32(bytes, 36 + dataBytes);
    bytes += "WAVEfmt ";
    Put32(bytes, 16);
    Put16(bytes, 1);  // PCM
    Put16(bytes, 1);  // mono
    Put32(bytes, kRate);
    Put32(bytes, kRate * 2);
    Put16(bytes, 2);
    Put16(bytes, 16);
    bytes += "data";
    Put32(bytes, dataBytes);
    for (double s : samples) {
        const long value = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        Put16(bytes, static_cast<uint16_t>(static_cast<int16_t>(value)));
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (file) file.close();
    if (!file) {
        std::fprintf(stderr, "make_sounds: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

// Blasts and breaking props: a low rumble under a noise burst for the explosions, a
// crash of splinters, clangs or shards for each material, and knocks for hits.

Samples Explosion(double length, double cutoff, int rumbleNote, uint32_t seed) {
    Samples out(static_cast<size_t>(SampleCount(length)), 0.0);
    AddNoiseBurst(out, 0.0, length, cutoff, 1.0, length * 0.35, seed);
    AddNoiseBurst(out, 0.02, length * 0.5, cutoff * 3.0, 0.4, 0.08, seed + 1);
    AddNote(out, 0.0, length * 0.8, NoteFrequency(rumbleNote), 0.7, 0.004, length * 0.3, 0.1, {1.0, 0.5, 0.25},
            -18.0);
    Normalize(out, 0.95);
    return out;
}

Samples ExplosionA() { return Explosion(1.4, 600.0, 28, 0xB0A1u); }
Samples ExplosionB() { return Explosion(1.7, 450.0, 26, 0xB0B2u); }
Samples ExplosionC() { return Explosion(1.2, 800.0, 30, 0xB0C3u); }

Samples CrashWood() {
    Samples out(static_cast<size_t>(SampleCount(0.8)), 0.0);
    for (int i = 0; i < 6; ++i) {
        const double at = 0.02 + 0.09 * i + 0.013 * (i % 3);
        AddNoiseBurst(out, at, 0.14, 1600.0 + 250.0 * i, 0.8 - 0.08 * i, 0.03, 0xC4A0u + i);
        AddNote(out, at, 0.12, 220.0 + 37.0 * i, 0.4, 0.001, 0.04, 0.03, {1.0, 0.6, 0.2});
    }
    Normalize(out, 0.8);
    return out;
}

Samples CrashGlass() {
    Samples out(static_cast<size_t>(SampleCount(0.9)), 0.0);
    AddNoiseBurst(out, 0.0, 0.25, 9000.0, 0.9, 0.06, 0x61A5u);
    for (int i = 0; i < 9; ++i)
        AddNote(out, 0.03 + 0.07 * i, 0.25, 2600.0 + 410.0 * ((i * 5) % 7), 0.35, 0.0005, 0.08, 0.05, {1.0, 0.0, 0.5});
    Normalize(out, 0.75);
    return out;
}

Samples CrashMetal() {
    Samples out(static_cast<size_t>(SampleCount(1.0)), 0.0);
    AddNoiseBurst(out, 0.0, 0.3, 4000.0, 0.8, 0.08, 0x3E7Bu);
    AddNote(out, 0.0, 1.0, 620.0, 0.6, 0.001, 0.35, 0.2, {1.0, 0.0, 0.45, 0.0, 0.3});
    AddNote(out, 0.18, 0.8, 910.0, 0.4, 0.001, 0.25, 0.15, {1.0, 0.0, 0.3});
    Normalize(out, 0.8);
    return out;
}

Samples Knock(double length, double cutoff, double tone, double ring, uint32_t seed) {
    Samples out(static_cast<size_t>(SampleCount(length)), 0.0);
    AddNoiseBurst(out, 0.0, length * 0.4, cutoff, 0.7, 0.015, seed);
    AddNote(out, 0.0, length, tone, 0.6, 0.001, ring, 0.04, {1.0, 0.4, 0.15});
    Normalize(out, 0.7);
    return out;
}

Samples KnockWoodA() { return Knock(0.22, 1500.0, 260.0, 0.05, 0x4D01u); }
Samples KnockWoodB() { return Knock(0.2, 2000.0, 340.0, 0.04, 0x4D02u); }
Samples KnockMetalA() { return Knock(0.5, 6000.0, 1320.0, 0.15, 0x4D11u); }
Samples KnockMetalB() { return Knock(0.55, 5000.0, 980.0, 0.18, 0x4D12u); }
Samples KnockGlassA() { return Knock(0.35, 9000.0, 3100.0, 0.08, 0x4D21u); }
Samples KnockGlassB() { return Knock(0.3, 9500.0, 3700.0, 0.07, 0x4D22u); }
Samples KnockGlassC() { return Knock(0.32, 8500.0, 2750.0, 0.09, 0x4D23u); }

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds OUTPUT_DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error || !std::filesystem::is_directory(directory)) {
        std::fprintf(stderr, "make_sounds: cannot create the directory %s%s%s\n", directory.string().c_str(),
                     error ? ": " : "", error ? error.message().c_str() : "");
        return 1;
    }
    struct Sound {
        const char* file;
        Samples (*make)();
    };
    const Sound sounds[] = {
        {"click.wav", Click}, {"gameplay_loop.wav", GameplayLoop}, {"success.wav", Success}, {"failure.wav", Failure},
        {"rifle_shot.wav", RifleShot}, {"pistol_shot.wav", PistolShot}, {"shotgun_shot.wav", ShotgunShot},
        {"empty_click.wav", EmptyClick}, {"reload.wav", Reload}, {"weapon_switch.wav", WeaponSwitch},
        {"impact_concrete.wav", ImpactConcrete}, {"impact_metal.wav", ImpactMetal}, {"impact_wood.wav", ImpactWood},
        {"impact_flesh.wav", ImpactFlesh}, {"explosion_a.wav", ExplosionA}, {"explosion_b.wav", ExplosionB},
        {"explosion_c.wav", ExplosionC}, {"crash_wood.wav", CrashWood}, {"crash_glass.wav", CrashGlass},
        {"crash_metal.wav", CrashMetal}, {"knock_wood_a.wav", KnockWoodA}, {"knock_wood_b.wav", KnockWoodB},
        {"knock_metal_a.wav", KnockMetalA}, {"knock_metal_b.wav", KnockMetalB}, {"knock_glass_a.wav", KnockGlassA},
        {"knock_glass_b.wav", KnockGlassB}, {"knock_glass_c.wav", KnockGlassC}};
    for (const Sound& sound : sounds)
        if (!WriteWav(directory / sound.file, sound.make())) return 1;
    return 0;
}
