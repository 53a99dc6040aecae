#pragma once
// A linked GLSL ES 3.00 program, compiled once. Failures carry the driver's log and
// the shader's name.

#include <memory>
#include <string>

#include "engine/core/result.h"

namespace engine {

class ShaderProgram {
public:
    /// Needs a current GL context.
    static Result<std::unique_ptr<ShaderProgram>> Build(const std::string& name, const char* vertexSource,
                                                        const char* fragmentSource);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    unsigned int Id() const { return m_program; }
    /// -1 when the program has no such active uniform (the driver dropped it).
    int Uniform(const char* uniformName) const;
    void Use() const;

private:
    explicit ShaderProgram(unsigned int program) : m_program(program) {}
    unsigned int m_program;
};

}  // namespace engine
