#pragma once
// Decoded values (pixels, samples) that may be dropped once another copy holds them (the
// GPU, the audio device) and are decoded from their file again when next read. Values
// with nowhere to be decoded again from are never dropped. A buffer may also start
// dropped, knowing only how many values it holds, and decode on its first read. Reads
// and drops may come from two threads.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/result.h"

namespace engine {

/// Where dropped values come from again.
template <typename T>
struct BufferSource {
    /// Names the values in warnings, e.g. "Texture assets/wall.png".
    std::string name;
    /// Decodes the values again; an error says what is wrong (the file is gone, or no
    /// longer holds what was read from it).
    std::function<Result<std::vector<T>>()> decode;
    /// What each value reads as when they cannot be decoded again, so a reader always
    /// gets as many as the buffer holds.
    T blank{};
    /// Ends the warning logged then, e.g. "its pixels read as white".
    std::string blankText;
};

template <typename T>
class ReleasableBuffer {
public:
    ReleasableBuffer() = default;
    /// Values kept for good: Release leaves them. Implicit, so plain values can be
    /// assigned where a buffer is held.
    ReleasableBuffer(std::vector<T> values) : m_values(std::move(values)), m_count(m_values.size()) {}
    /// Values held now, which Release drops and Get decodes from `source` again.
    ReleasableBuffer(std::vector<T> values, std::shared_ptr<const BufferSource<T>> source)
        : m_values(std::move(values)), m_count(m_values.size()), m_source(std::move(source)) {}
    /// `count` values not decoded yet: the first Get decodes them from `source`.
    static ReleasableBuffer Dropped(size_t count, std::shared_ptr<const BufferSource<T>> source) {
        ReleasableBuffer buffer({}, std::move(source));
        buffer.m_count = count;
        buffer.m_held = false;
        return buffer;
    }

    /// A copy holds what the original holds, and decodes from the same source.
    ReleasableBuffer(const ReleasableBuffer& other) {
        std::lock_guard lock(other.m_mutex);
        CopyFrom(other);
    }
    ReleasableBuffer(ReleasableBuffer&& other) noexcept {
        std::lock_guard lock(other.m_mutex);
        MoveFrom(other);
    }
    ReleasableBuffer& operator=(const ReleasableBuffer& other) {
        if (this == &other) return *this;
        std::scoped_lock lock(m_mutex, other.m_mutex);
        CopyFrom(other);
        return *this;
    }
    ReleasableBuffer& operator=(ReleasableBuffer&& other) noexcept {
        if (this == &other) return *this;
        std::scoped_lock lock(m_mutex, other.m_mutex);
        MoveFrom(other);
        return *this;
    }

    /// The values, decoded again if they were dropped; the reference holds until
    /// Release is next called.
    const std::vector<T>& Get() const {
        std::lock_guard lock(m_mutex);
        if (!m_held) Decode();
        return m_values;
    }
    /// Drops the values when they can be decoded again.
    void Release() const {
        std::lock_guard lock(m_mutex);
        if (!m_source || !m_held) return;
        m_held = false;
        std::vector<T>().swap(m_values);
    }
    /// False while the values are dropped.
    bool Holds() const {
        std::lock_guard lock(m_mutex);
        return m_held;
    }
    /// How many values the buffer holds, known while they are dropped. Read without the
    /// lock: only assigning the buffer changes it.
    size_t Count() const { return m_count; }

private:
    void Decode() const {
        auto decoded = m_source->decode();
        if (decoded && decoded.Value().size() == m_count) {
            m_values = std::move(decoded.Value());
        } else {
            const std::string why = decoded ? "decodes to " + std::to_string(decoded.Value().size()) +
                                                  " values, not " + std::to_string(m_count)
                                            : decoded.ErrorText();
            Log::Warning(m_source->name + ": " + why + "; " + m_source->blankText);
            m_values.assign(m_count, m_source->blank);
        }
        m_held = true;
    }
    void CopyFrom(const ReleasableBuffer& other) {
        m_values = other.m_values;
        m_held = other.m_held;
        m_count = other.m_count;
        m_source = other.m_source;
    }
    void MoveFrom(ReleasableBuffer& other) {
        m_values = std::move(other.m_values);
        m_held = std::exchange(other.m_held, true);
        m_count = std::exchange(other.m_count, 0);
        m_source = std::move(other.m_source);
        other.m_values.clear();
    }

    mutable std::mutex m_mutex;
    mutable std::vector<T> m_values;
    mutable bool m_held = true;
    size_t m_count = 0;
    std::shared_ptr<const BufferSource<T>> m_source;  // null: the values are kept
};

}  // namespace engine
