#pragma once
// A value or an error message: what engine loaders return instead of throwing
// across the engine boundary.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine {

struct Error {
    std::string message;
};

template <typename T>
class Result {
public:
    Result(T value) : m_data(std::move(value)) {}
    Result(Error error) : m_data(std::move(error)) {}

    bool Ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return Ok(); }
    T& Value() { return std::get<0>(m_data); }
    const T& Value() const { return std::get<0>(m_data); }
    T& operator*() { return Value(); }
    T* operator->() { return &Value(); }
    const std::string& ErrorText() const { return std::get<1>(m_data).message; }

private:
    std::variant<T, Error> m_data;
};

/// Result of an operation that yields nothing but may fail.
class Status {
public:
    Status() = default;
    Status(Error error) : m_error(std::move(error.message)) {}
    bool Ok() const { return !m_error; }
    explicit operator bool() const { return Ok(); }
    const std::string& ErrorText() const { return *m_error; }

private:
    std::optional<std::string> m_error;
};

}  // namespace engine
