#pragma once
// The bot's own random numbers. A replay does not run the bot, so it must never draw
// from the game's generator: its choices come from this one, seeded from --seed.

#include <cstdint>

namespace app::autoplay {

/// PCG32 (XSH RR): small, fast and the same on every platform.
class BotRandom {
public:
    explicit BotRandom(uint64_t seed) {
        m_state = 0;
        Next();
        m_state += seed;
        Next();
    }

    uint32_t Next() {
        const uint64_t old = m_state;
        m_state = old * 6364136223846793005ull + kIncrement;
        const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rotation = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rotation) | (xorshifted << ((32u - rotation) & 31u));
    }
    /// A float in [0, 1).
    float Value() { return static_cast<float>(Next() >> 8) / static_cast<float>(1u << 24); }
    /// A float in [min, max).
    float Range(float min, float max) { return min + (max - min) * Value(); }
    bool Chance(float probability) { return Value() < probability; }

private:
    static constexpr uint64_t kIncrement = 1442695040888963407ull;
    uint64_t m_state;
};

}  // namespace app::autoplay
