/*
 * Turns a pair of GLSL sources into a linked GL program owned by one object. Build compiles the
 * vertex stage, then the fragment stage, links them and hands the program to a ShaderProgram,
 * whose destructor deletes it. A step that fails frees what the earlier ones made and returns the
 * log. The GL calls, the destructor's included, need the context that made the program.
 */
#include "engine/render/shader_program.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The length counts the terminator and is 0 without a log; one zeroed byte at least keeps the
    // result a valid empty string.
    std::vector<char> text(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return text.data();
}

std::string ProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, text.data());
    return text.data();
}

Result<GLuint> Compile(const std::string& name, GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    if (shader == 0) return Error{"shader '" + name + "': cannot create a shader object"};
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Read before the delete, since the log goes with the shader object.
        std::string log = ShaderLog(shader);
        glDeleteShader(shader);
        return Error{"shader '" + name + "' (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                     ") does not compile: " + log};
    }
    return shader;
}

}  // namespace

Result<std::unique_ptr<ShaderProgram>> ShaderProgram::Build(const std::string& name, const char* vertexSource,
                                                            const char* fragmentSource) {
    auto vertex = Compile(name, GL_VERTEX_SHADER, vertexSource);
    if (!vertex) return Error{vertex.ErrorText()};
    auto fragment = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (!fragment) {
        glDeleteShader(vertex.Value());
        return Error{fragment.ErrorText()};
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex.Value());
    glAttachShader(program, fragment.Value());
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them with the program, so no path below has
    // to.
    glDeleteShader(vertex.Value());
    glDeleteShader(fragment.Value());
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::string log = ProgramLog(program);
        glDeleteProgram(program);
        return Error{"shader '" + name + "' does not link: " + log};
    }
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<ShaderProgram>(new ShaderProgram(program));
}

ShaderProgram::~ShaderProgram() { glDeleteProgram(m_program); }

// Looks the name up in the driver on each call.
int ShaderProgram::Uniform(const char* uniformName) const { return glGetUniformLocation(m_program, uniformName); }

void ShaderProgram::Use() const { glUseProgram(m_program); }

}  // namespace engine
