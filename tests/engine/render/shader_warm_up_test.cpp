// The shader warm-up: which variants a scene's objects and templates can need, that
// after the warm-up frame play makes no new program while a variant left out of the list
// is still made on first use, and that play draws in the vertex layout the warm-up drew in.

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string_view>

#include "engine/lights/light.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/shader_warm_up.h"
#include "engine/render/shaders.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "engine/window/window.h"
#include "offscreen_gl.h"
#include "stage.h"
#include "temp_directory.h"

using engine::Light;
using engine::MeshFilter;
using engine::MeshRenderer;
using engine::SceneObject;
using engine::Vec3;
namespace sh = engine::shaders;

namespace {

SceneObject& MakeSurface(const char* name, const char* mesh, Vec3 position, Vec3 scale = Vec3(1.0f),
                         bool unlit = false) {
    SceneObject& object = SceneObject::Create(name);
    object.GetTransform().SetPosition(position);
    object.GetTransform().SetLocalScale(scale);
    object.AddComponent<MeshFilter>().SetSharedMesh(engine::BuiltinMesh(mesh));
    object.AddComponent<MeshRenderer>().SetUnlit(unlit);
    return object;
}

Light& MakeLamp(const char* name, Vec3 position, bool transient = false) {
    SceneObject& object = SceneObject::Create(name);
    object.GetTransform().SetPosition(position);
    Light& light = object.AddComponent<Light>();
    light.range = 3.0f;
    light.intensity = 3.0f;
    light.transient = transient;
    return light;
}

void AddLoadedScene(test::Stage& stage, engine::ShaderWarmUp& warmUp) {
    const engine::Scene& scene = stage.GetEngine().LoadedScene();
    for (int i = 0; i < scene.RootCount(); ++i) warmUp.AddTree(scene.Root(i), false);
}

std::set<unsigned> VariantsOf(const engine::ShaderWarmUp& warmUp) {
    std::set<unsigned> variants;
    for (const engine::WarmUpMesh& draw : warmUp.Meshes()) variants.insert(draw.variant);
    return variants;
}

}  // namespace

TEST(ShaderWarmUp, ListsTheVariantsEachSurfaceCanBeDrawnWith) {
    constexpr unsigned lit = sh::kMeshLit, lamps = sh::kMeshLit | sh::kMeshPointLights;
    constexpr unsigned vertexLamps = lamps | sh::kMeshVertexLights, copies = sh::kMeshInstanced;
    constexpr unsigned vertexLit = lit | sh::kMeshVertexLights;
    struct Case {
        const char* what;
        bool unlit, big, twice, lamp, fromTemplate, fog, inactive;
        std::set<unsigned> expected;
        bool foresees;  // something may be drawn after the first frame
    };
    const Case cases[] = {
        {"an unlit box takes no lamps", true, false, false, true, false, false, false, {0u}, false},
        {"a lit box without lamps anywhere is lit per vertex", false, false, false, false, false, false, false,
         {vertexLit}, false},
        {"a small box sums its lamps per vertex only", false, false, false, true, false, false, false,
         {vertexLit, vertexLamps}, true},
        {"a big coarse wall may light per pixel too", false, true, false, true, false, false, false,
         {vertexLit, lit, vertexLamps, lamps}, true},
        {"a big coarse wall without lamps, per vertex far off", false, true, false, false, false, false, false,
         {vertexLit, lit}, false},
        {"a mesh two renderers share may be instanced", false, false, true, false, false, false, false,
         {vertexLit, vertexLit | copies}, false},
        {"a template's mesh may meet its own copies, in fog", false, false, false, false, true, true, false,
         {vertexLit | sh::kMeshFog, vertexLit | sh::kMeshFog | copies}, true},
        {"an inactive box draws as the shown ones do", false, false, false, false, false, false, true, {vertexLit},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Stage stage;
        SceneObject& surface = MakeSurface("Surface", "Quad", {0, 0, 3}, Vec3(c.big ? 8.0f : 1.0f), c.unlit);
        if (c.twice) MakeSurface("Other", "Quad", {2, 0, 3});
        if (c.lamp) MakeLamp("Lamp", {0, 0, 50});
        if (c.inactive) surface.SetActive(false);
        engine::ShaderWarmUp warmUp;
        if (c.fromTemplate) {
            const engine::Template copy(engine::CloneTree(surface));
            warmUp.AddTree(copy.Root(), true);
        } else {
            AddLoadedScene(stage, warmUp);
        }
        warmUp.Finish(c.fog);
        EXPECT_EQ(VariantsOf(warmUp), c.expected);
        EXPECT_EQ(warmUp.ForeseesLaterDraws(), c.foresees);
    }
}

TEST(ShaderWarmUp, ListsEachParticleLookOnceAndAlikeDrawsOnce) {
    test::Stage stage;
    for (const char* name : {"Smoke", "Dust", "Sparks"}) {
        SceneObject& object = SceneObject::Create(name);
        object.AddComponent<engine::ParticleSystem>();
        if (std::string_view(name) == "Sparks")
            object.AddComponent<engine::ParticleRenderer>().blend = engine::ParticleBlend::Additive;
    }
    MakeSurface("A", "Box", {0, 0, 3});
    MakeSurface("B", "Box", {1, 0, 3});
    engine::ShaderWarmUp warmUp;
    AddLoadedScene(stage, warmUp);
    warmUp.Finish(false);
    ASSERT_EQ(warmUp.Particles().size(), 2u);  // alpha dots twice, additive once
    // Two boxes of one material: drawn alone and instanced, each once.
    EXPECT_EQ(warmUp.Meshes().size(), 2u);
}

class ShaderWarmUpImage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::OffscreenGl::Open(64, 48); }
    static void TearDownTestSuite() { test::OffscreenGl::Close(); }
    void SetUp() override {
        if (!test::OffscreenGl::Renderer())
            GTEST_SKIP() << "\n*** NO OPENGL ES CONTEXT: the image tests did not run ("
                         << test::OffscreenGl::WhyNot() << ") ***\n";
        m_uiSource = engine::Renderer::SetUiSource({});
    }
    void TearDown() override {
        if (test::OffscreenGl::Renderer()) engine::Renderer::SetUiSource(std::move(m_uiSource));
    }
    /// A renderer of its own, so no variant is left over from another test.
    static std::unique_ptr<engine::Renderer> FreshRenderer() {
        auto renderer = engine::Renderer::Create(*engine::Window::Main());
        EXPECT_TRUE(renderer) << renderer.ErrorText();
        return renderer ? std::move(renderer.Value()) : nullptr;
    }

    engine::Renderer::UiSource m_uiSource;
};

// A blast template: a short-lived light, sparks and a lit piece of debris.
constexpr const char* kBlast = R"({"objects": [{"name": "Blast", "components": [
    {"type": "Light", "range": 4, "intensity": 3, "transient": true},
    {"type": "ParticleSystem", "startLifetime": 1, "rateOverTime": 60},
    {"type": "ParticleRenderer", "blend": "Additive"}],
  "children": [{"name": "Debris", "scale": [0.3, 0.3, 0.3], "components": [
    {"type": "MeshFilter", "mesh": "Sphere"}, {"type": "MeshRenderer", "color": [0.6, 0.5, 0.4]}]}]}]})";

TEST_F(ShaderWarmUpImage, AfterTheWarmUpAFlashABlastAndTheLampsMakeNoNewProgram) {
    test::TempDirectory assets("fps-warm-up");
    assets.Write("templates/Blast.json", kBlast);
    for (bool warmed : {true, false}) {
        SCOPED_TRACE(warmed ? "warmed up" : "not warmed up");
        test::Stage stage(test::AssetsAt(assets.Path()));
        auto blast = stage.GetEngine().Templates().Load("templates/Blast.json");
        ASSERT_TRUE(blast) << blast.ErrorText();
        SceneObject& eye = SceneObject::Create("Eye");
        eye.AddComponent<engine::Camera>();
        SceneObject::Create("Look").AddComponent<engine::RenderSettings>().fog = true;
        MakeSurface("Wall", "Quad", {0, 0, 6}, Vec3(8.0f));
        for (float x : {-1.0f, 0.0f, 1.0f}) MakeSurface("Crate", "Box", {x, -0.5f, 3});
        Light& lamp = MakeLamp("Lamp", {0, 0, -40});  // out of reach at first
        std::unique_ptr<engine::Renderer> renderer = FreshRenderer();
        ASSERT_TRUE(renderer);
        if (warmed) renderer->WarmUpShaders();
        stage.Frames(1);
        renderer->Render();
        EXPECT_EQ(renderer->LastFrame().warmUpDraws > 0, warmed);

        // Play: the lamp comes close, a muzzle flash and a blast go off by the crates.
        lamp.GetTransform().SetPosition({0, 1, 4});
        MakeLamp("MuzzleFlash", {0.5f, 0, 2}, true);
        engine::Instantiate(*blast.Value(), {-1, 0, 2.5f}, engine::kQuatIdentity);
        int built = 0;
        for (int frame = 0; frame < 3; ++frame) {
            stage.Frames(1);
            renderer->Render();
            built += renderer->LastFrame().programsBuilt;
            EXPECT_GT(renderer->LastFrame().particlesDrawn, 0);
        }
        // Without the warm-up the same play compiles mid-game.
        EXPECT_EQ(built == 0, warmed) << built << " programs built in play";
    }
}

// A scene left behind (or a scene file that copied a template in as it loaded) leaves the
// template in the cache with nothing to copy it in again: the menu after a game warmed up
// the game's soldiers, shots and blasts.
TEST_F(ShaderWarmUpImage, OnlyTemplatesSomethingHoldsAreWarmedUp) {
    test::TempDirectory assets("fps-warm-up-held");
    assets.Write("templates/Blast.json", kBlast);
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "held by a field" : "only in the cache");
        test::Stage stage(test::AssetsAt(assets.Path()));
        std::shared_ptr<const engine::Template> blast;
        {
            auto loaded = stage.GetEngine().Templates().Load("templates/Blast.json");
            ASSERT_TRUE(loaded) << loaded.ErrorText();
            if (held) blast = loaded.Value();
        }
        SceneObject::Create("Eye").AddComponent<engine::Camera>();
        MakeSurface("Wall", "Quad", {0, 0, 6}, Vec3(8.0f));
        std::unique_ptr<engine::Renderer> renderer = FreshRenderer();
        ASSERT_TRUE(renderer);
        renderer->WarmUpShaders();
        stage.Frames(1);
        renderer->Render();
        EXPECT_EQ(renderer->LastFrame().warmUpDraws > 0, held);
    }
}

TEST_F(ShaderWarmUpImage, AVariantTheWarmUpLeftOutIsMadeOnFirstUse) {
    test::Stage stage;
    SceneObject& eye = SceneObject::Create("Eye");
    eye.AddComponent<engine::Camera>();
    MakeSurface("Wall", "Quad", {0, 0, 3}, Vec3(8.0f), true);
    std::unique_ptr<engine::Renderer> renderer = FreshRenderer();
    ASSERT_TRUE(renderer);
    renderer->WarmUpShaders();
    stage.Frames(1);
    renderer->Render();

    // A material the scene did not have when it loaded: detailed, in front of the wall.
    SceneObject& plate = MakeSurface("Plate", "Quad", {0, 0, 2}, Vec3(1.0f), true);
    MeshRenderer& look = *plate.GetComponent<MeshRenderer>();
    look.SetColor({1, 0, 0, 1});
    look.SetDetailTexture(engine::TextureRef(engine::Texture::White()));
    stage.Frames(1);
    renderer->Render();
    EXPECT_EQ(renderer->LastFrame().programsBuilt, 1);
    EXPECT_EQ(renderer->LastFrame().meshesDrawn, 2);
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    renderer->ReadPixels(pixels, width, height);
    const size_t centre = (static_cast<size_t>(height / 2) * static_cast<size_t>(width) + width / 2) * 4;
    EXPECT_GT(pixels[centre], 200);  // red, the detail map's 50 % grey doubled back to white
    EXPECT_LT(pixels[centre + 1], 40);
}

namespace {

// Each attribute location's switch, buffer, stride and divisor, by mesh vertex array (a
// position at location 0 read from 36-byte vertices).
using Layouts = std::map<GLuint, std::vector<std::array<GLint, 4>>>;

Layouts MeshVertexArrayLayouts() {
    Layouts layouts;
    for (GLuint vao = 1; vao < 512; ++vao) {
        if (!glIsVertexArray(vao)) continue;
        glBindVertexArray(vao);
        GLint stride = 0;
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        if (stride != 36) continue;
        auto& layout = layouts[vao];
        for (GLuint location = 0; location < 12; ++location) {
            std::array<GLint, 4> a{};
            glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a[0]);
            glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &a[1]);
            glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a[2]);
            glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &a[3]);
            layout.push_back(a);
        }
    }
    glBindVertexArray(0);
    return layouts;
}

}  // namespace

// Regression: the per-copy attributes were set and switched on and off around each
// instanced draw, and Mesa then compiled the vertex fetch of the mesh's later draws again,
// plain or instanced (40 to 270 ms each in play), though the warm-up had drawn both.
TEST_F(ShaderWarmUpImage, AMeshVertexArrayKeepsTheLayoutOfItsFirstDrawWhenItsCopiesAreDrawnAsOne) {
    test::Stage stage;
    SceneObject::Create("Eye").AddComponent<engine::Camera>();
    SceneObject& lone = MakeSurface("Crate", "Box", {0, 0, 3}, Vec3(1.0f), true);
    lone.GetComponent<MeshRenderer>()->SetColor({1, 0, 0, 1});
    std::vector<SceneObject*> copies;
    for (float x : {-1.5f, 1.5f}) copies.push_back(&MakeSurface("Crate", "Box", {x, 0, -9}, Vec3(1.0f), true));
    std::unique_ptr<engine::Renderer> renderer = FreshRenderer();
    ASSERT_TRUE(renderer);
    stage.Frames(1);
    renderer->Render();
    ASSERT_EQ(renderer->LastFrame().meshesDrawn, 1);
    const Layouts first = MeshVertexArrayLayouts();
    ASSERT_FALSE(first.empty());

    struct Case {
        const char* name;
        float z;  // of the two other crates: beside the lone one, or behind the eye
        int meshes;
    };
    for (const Case& c : {Case{"the three drawn as one", 3.0f, 3}, Case{"the lone one drawn again", -9.0f, 1}}) {
        SCOPED_TRACE(c.name);
        for (SceneObject* copy : copies) copy->GetTransform().SetPosition({copy->GetTransform().Position().x, 0, c.z});
        stage.Frames(1);
        renderer->Render();
        EXPECT_EQ(renderer->LastFrame().meshesDrawn, c.meshes);
        EXPECT_EQ(renderer->LastFrame().drawCalls, 2);  // the crates in one, then the sky
        EXPECT_EQ(MeshVertexArrayLayouts(), first);
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
        renderer->ReadPixels(pixels, width, height);
        const size_t centre = (static_cast<size_t>(height / 2) * static_cast<size_t>(width) + width / 2) * 4;
        EXPECT_GT(pixels[centre], 200);  // the lone crate's own red, with or without copies
        EXPECT_LT(pixels[centre + 1], 40);
    }
}
