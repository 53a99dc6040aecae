// What one draw costs on Mesa's software rasteriser (two threads, SDL's offscreen
// driver, 640×360): 400 small boxes, a few pixels each so shading is not the cost,
// drawn three ways with the same shader: one call per box with its matrix as a
// uniform, one instanced call with the matrices per instance, and one call over a
// buffer holding all 400 boxes already in the world. Each figure includes the glFinish
// that waits for the rasteriser; the difference between them is the per-call and
// per-instance cost of the driver.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <memory>
#include <vector>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/shader_program.h"
#include "engine/window/window.h"
#include "offscreen_window.h"

namespace {

constexpr int kBoxes = 400;

// Compiled after a version line, and INSTANCED defined for the instanced program.
const char* const kVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
#if defined(INSTANCED)
layout(location = 4) in mat4 aModel;
#define uModel aModel
#else
uniform mat4 uModel;
#endif
uniform mat4 uViewProjection;
out vec3 vNormal;
void main() {
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

const char* const kFragment = R"(#version 300 es
precision highp float;
in vec3 vNormal;
out vec4 fragColor;
void main() { fragColor = vec4(normalize(vNormal) * 0.5 + 0.5, 1.0); }
)";

struct Vertex {
    glm::vec3 position, normal;
};

// A unit box: 24 vertices, 36 indices, each face its own normal.
void AppendBox(const glm::mat4& model, std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) {
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        const glm::vec3 u = glm::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(n, u);
        const auto base = static_cast<uint32_t>(vertices.size());
        for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
            const glm::vec3 local = (n + u * corner.x + v * corner.y) * 0.5f;
            vertices.push_back({glm::vec3(model * glm::vec4(local, 1.0f)), glm::normalize(glm::mat3(model) * n)});
        }
        for (const uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
    }
}

struct DrawCostScene {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::ShaderProgram> single, instanced;
    unsigned int vao = 0, buffers[4] = {};
    unsigned int mergedVao = 0;
    std::vector<glm::mat4> models;
    glm::mat4 viewProjection{1.0f};
    std::string whyNot;

    DrawCostScene() {
        engine::Log::SetStderrEnabled(false);
        // Two rasteriser threads: the weakest target the game aims at.
        window = test::OpenOffscreenWindow({.width = 640, .height = 360, .rasteriserThreads = 2}, whyNot);
        if (!window) return;
        const std::string oneSource = std::string("#version 300 es\n") + kVertexBody;
        const std::string manySource = std::string("#version 300 es\n#define INSTANCED\n") + kVertexBody;
        auto one = engine::ShaderProgram::Build("one", oneSource.c_str(), kFragment);
        auto many = engine::ShaderProgram::Build("many", manySource.c_str(), kFragment);
        if (!one || !many) {
            whyNot = one ? many.ErrorText() : one.ErrorText();
            return;
        }
        single = std::move(one.Value());
        instanced = std::move(many.Value());
        viewProjection = glm::perspective(glm::radians(60.0f), 640.0f / 360.0f, 0.1f, 200.0f) *
                         glm::lookAt(glm::vec3(0, 10, -40), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
        for (int i = 0; i < kBoxes; ++i) {
            const glm::vec3 at(static_cast<float>(i % 20) * 2.0f - 19.0f, 0.0f, static_cast<float>(i / 20) * 2.0f);
            models.push_back(glm::scale(glm::translate(glm::mat4(1.0f), at), glm::vec3(0.3f)));
        }
        std::vector<Vertex> box, merged;
        std::vector<uint32_t> boxIndices, mergedIndices;
        AppendBox(glm::mat4(1.0f), box, boxIndices);
        for (const glm::mat4& model : models) AppendBox(model, merged, mergedIndices);

        glGenBuffers(4, buffers);
        glGenVertexArrays(1, &vao);
        Upload(vao, buffers[0], buffers[1], box, boxIndices);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[2]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models.size() * sizeof(glm::mat4)), models.data(),
                     GL_STATIC_DRAW);
        for (GLuint column = 0; column < 4; ++column) {
            glEnableVertexAttribArray(4 + column);
            glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                  reinterpret_cast<void*>(column * sizeof(glm::vec4)));
            glVertexAttribDivisor(4 + column, 1);
        }
        glGenVertexArrays(1, &mergedVao);
        unsigned int mergedBuffers[2];
        glGenBuffers(2, mergedBuffers);
        Upload(mergedVao, mergedBuffers[0], mergedBuffers[1], merged, mergedIndices);
        glBindVertexArray(0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }

    static void Upload(unsigned int vertexArray, unsigned int vertexBuffer, unsigned int indexBuffer,
                       const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices) {
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(sizeof(glm::vec3)));
    }

    void Begin(const engine::ShaderProgram& program) const {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        program.Use();
        glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    }
};

template <typename Draw>
void RunFrames(benchmark::State& state, Draw draw) {
    DrawCostScene scene;
    if (!scene.single) {
        state.SkipWithError(("no GL context: " + scene.whyNot).c_str());
        return;
    }
    draw(scene);
    glFinish();
    for (auto _ : state) {
        draw(scene);
        glFinish();
    }
    state.counters["boxes"] = kBoxes;
}

/// One call per box, its matrix a uniform changed before each.
void BoxesOneCallEach(benchmark::State& state) {
    RunFrames(state, [](const DrawCostScene& scene) {
        scene.Begin(*scene.single);
        const int model = scene.single->Uniform("uModel");
        glBindVertexArray(scene.vao);
        for (const glm::mat4& m : scene.models) {
            glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(m));
            glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr);
        }
    });
}
BENCHMARK(BoxesOneCallEach)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// One instanced call, the matrices per instance.
void BoxesInstanced(benchmark::State& state) {
    RunFrames(state, [](const DrawCostScene& scene) {
        scene.Begin(*scene.instanced);
        glBindVertexArray(scene.vao);
        glDrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr, kBoxes);
    });
}
BENCHMARK(BoxesInstanced)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// One call over one buffer that holds every box in the world.
void BoxesMerged(benchmark::State& state) {
    RunFrames(state, [](const DrawCostScene& scene) {
        scene.Begin(*scene.single);
        glUniformMatrix4fv(scene.single->Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(glm::mat4(1.0f)));
        glBindVertexArray(scene.mergedVao);
        glDrawElements(GL_TRIANGLES, 36 * kBoxes, GL_UNSIGNED_INT, nullptr);
    });
}
BENCHMARK(BoxesMerged)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// For scale: the clear and the wait alone.
void ClearOnly(benchmark::State& state) {
    RunFrames(state, [](const DrawCostScene& scene) { scene.Begin(*scene.single); });
}
BENCHMARK(ClearOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
