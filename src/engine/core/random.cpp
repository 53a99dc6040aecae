#include "engine/core/random.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine {
namespace {

// PCG32 (XSH-RR output on a 64-bit LCG).
class Pcg32 {
public:
    void Seed(uint64_t seed, uint64_t stream) {
        m_state = 0;
        m_increment = (stream << 1u) | 1u;
        Next();
        m_state += seed;
        Next();
    }

    uint32_t Next() {
        uint64_t old = m_state;
        m_state = old * 6364136223846793005ULL + m_increment;
        auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<uint32_t>(old >> 59u);
        return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
    }

private:
    uint64_t m_state = 0;
    uint64_t m_increment = 1;
};

// Fixed stream selector; only the seed varies between runs.
constexpr uint64_t kStream = 54;
constexpr uint64_t kDefaultSeed = 0x2545F4914F6CDD1DULL;

struct RandomState {
    RandomState() { generator.Seed(kDefaultSeed, kStream); }
    Pcg32 generator;
    std::function<uint32_t()> source;
    uint64_t draws = 0;
};

RandomState& State() {
    static RandomState state;
    return state;
}

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

}  // namespace

void Random::Seed(uint64_t seed) {
    State().generator.Seed(seed, kStream);
    State().draws = 0;
}

uint64_t Random::DrawCount() { return State().draws; }

void Random::SetSource(std::function<uint32_t()> source) { State().source = std::move(source); }

uint32_t Random::NextUInt() {
    RandomState& state = State();
    ++state.draws;
    return state.source ? state.source() : state.generator.Next();
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The span can exceed INT_MAX (e.g. INT_MIN..INT_MAX), so compute in 64 bits.
    auto span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    auto offset = static_cast<int64_t>((static_cast<uint64_t>(NextUInt()) * span) >> 32);
    return static_cast<int>(min + offset);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

float Random::Value() { return static_cast<float>(NextUInt()) / 4294967295.0f; }

Quat Random::Rotation() {
    // Shoemake's subgroup algorithm: uniform over SO(3) from three uniforms.
    float u1 = Value();
    float u2 = Value();
    float u3 = Value();
    float a = std::sqrt(1.0f - u1);
    float b = std::sqrt(u1);
    float t2 = kTwoPi * u2;
    float t3 = kTwoPi * u3;
    Quat q{b * std::cos(t3), a * std::sin(t2), a * std::cos(t2), b * std::sin(t3)};
    return glm::normalize(q);
}

Vec3 Random::OnUnitSphere() {
    // Uniform z on [-1, 1] and uniform longitude give a uniform area density.
    float z = 2.0f * Value() - 1.0f;
    float phi = kTwoPi * Value();
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return glm::normalize(Vec3{r * std::cos(phi), r * std::sin(phi), z});
}

Vec3 Random::InsideUnitSphere() {
    // A cube-root radius makes the volume density uniform; unlike rejection sampling
    // it always takes three draws, even with a replaced source.
    Vec3 direction = OnUnitSphere();
    float radius = std::cbrt(Value());
    Vec3 p = direction * radius;
    float lengthSquared = glm::dot(p, p);
    return lengthSquared > 1.0f ? p / std::sqrt(lengthSquared) : p;
}

Vec2 Random::InsideUnitCircle() {
    float phi = kTwoPi * Value();
    float radius = std::sqrt(Value());
    Vec2 p{radius * std::cos(phi), radius * std::sin(phi)};
    float lengthSquared = glm::dot(p, p);
    return lengthSquared > 1.0f ? p / std::sqrt(lengthSquared) : p;
}

}  // namespace engine
