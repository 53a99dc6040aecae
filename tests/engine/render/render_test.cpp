// The renderer: built-in meshes, mesh files, per-copy meshes and materials, scene
// fields, cameras, what a frame gathers, and pictures drawn with OpenGL ES under
// SDL's offscreen driver on software Mesa (the image tests skip, loudly, where no
// GL context can be made).

#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "engine/lights/light.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/draw_queue.h"
#include "engine/render/shaders.h"
#include "engine/render/mesh_file.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/png_image.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_scene.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_assets.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/scene/destroy.h"
#include "engine/window/window.h"
#include "offscreen_gl.h"
#include "stage.h"
#include "temp_directory.h"

using engine::Camera;
using engine::Color;
using engine::Light;
using engine::LightType;
using engine::MeshData;
using engine::MeshFilter;
using engine::MeshRenderer;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

namespace fs = std::filesystem;

/// A UI quad over the window pixels [min, max], its texture whole, rows top to bottom.
engine::UiQuad WindowQuad(Vec2 min, Vec2 max, Color color = {1, 1, 1, 1}) {
    engine::UiQuad quad;
    // The corners run top left, top right, bottom right, bottom left, and uv[i] belongs to
    // corners[i]. Changing one order without the other turns or mirrors the picture. A call with
    // (0, 0) and (32, 8) gives the corners (0, 0), (32, 0), (32, 8) and (0, 8).
    quad.corners[0] = min;
    quad.corners[1] = {max.x, min.y};
    quad.corners[2] = max;
    quad.corners[3] = {min.x, max.y};
    quad.uv[0] = {0, 0};
    quad.uv[1] = {1, 0};
    quad.uv[2] = {1, 1};
    quad.uv[3] = {0, 1};
    quad.color = color;
    return quad;
}

/// A throw-away asset directory.
class TempAssets {
public:
    // The directory is held by value, so a test keeps its TempAssets alive for as long as
    // something may still read below Root(). That is why it is declared before the Stage that
    // loads from it: locals are destroyed in reverse order.
    explicit TempAssets(const std::string& label) : m_dir("fps-render-" + label) {}
    const fs::path& Root() const { return m_dir.Path(); }
    void Write(const std::string& name, const std::string& text) const { m_dir.Write(name, text); }

private:
    test::TempDirectory m_dir;
};

// Unlit by default, so that a picture test can compare a pixel directly with the colour passed in.
// Tests about lights, fog on lit surfaces or lit variants pass false.
SceneObject& MakeMesh(const char* name, const char* mesh, Vec3 position, Color color, bool unlit = true,
                      Vec3 scale = Vec3(1.0f), SceneObject* parent = nullptr) {
    SceneObject& object = SceneObject::Create(name, parent);
    object.GetTransform().SetPosition(position);
    object.GetTransform().SetLocalScale(scale);
    object.AddComponent<MeshFilter>().SetSharedMesh(engine::BuiltinMesh(mesh));
    MeshRenderer& renderer = object.AddComponent<MeshRenderer>();
    renderer.SetColor(color);
    renderer.SetUnlit(unlit);
    return object;
}

// No tag is set, so Camera::Main() passes over this camera until a test gives its owner the
// MainCamera tag. Without a rotation it looks along +Z from the position given, which is why
// things meant to be seen stand at positive z.
Camera& MakeCamera(const char* name, Vec3 position = Vec3(0.0f), int depth = 0) {
    SceneObject& object = SceneObject::Create(name);
    object.GetTransform().SetPosition(position);
    Camera& camera = object.AddComponent<Camera>();
    camera.depth = depth;
    return camera;
}

// ---------------------------------------------------------------------------------
// Meshes on the CPU side.

TEST(MeshData, BuiltInMeshesAreClosedUnderTheirOwnNormalsAndSized) {
    struct Case {
        const char* name;
        Vec3 size;
    };
    // Full extents, not half extents: the capsule and the cylinder are 2 tall and 1 across. The
    // plane and the quad are flat, so one of their axes has to measure 0.
    const Case cases[] = {{"Box", {1, 1, 1}},      {"Sphere", {1, 1, 1}}, {"Capsule", {1, 2, 1}},
                          {"Cylinder", {1, 2, 1}}, {"Plane", {10, 0, 10}}, {"Quad", {1, 1, 0}},
                          {"LowSphere", {1, 1, 1}}, {"LowCylinder", {1, 2, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = engine::BuiltinMesh(c.name);
        ASSERT_NE(mesh, nullptr);
        const MeshData& data = mesh->Data();
        EXPECT_EQ(engine::MeshDataProblem(data), "");
        EXPECT_GT(mesh->TriangleCount(), 0);
        // Comparing max minus min checks the extent alone, not where the mesh is centred: a box
        // from 0 to 1 would pass as well as one from -0.5 to 0.5.
        const Vec3 size = mesh->Bounds().max - mesh->Bounds().min;
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(size[axis], c.size[axis], 1e-4f);
        // Front faces: cross(b - a, c - a) along the vertex normals, which are unit.
        int misturned = 0;
        for (size_t i = 0; i < data.indices.size(); i += 3) {
            const Vec3 a = data.positions[data.indices[i]], b = data.positions[data.indices[i + 1]],
                       cc = data.positions[data.indices[i + 2]];
            // Each corner normal is tested against the flat face, so one triangle can add up to 3
            // to the count. With a = (0,0,0), b = (1,0,0), c = (0,1,0) the cross product is
            // (0,0,1), and a corner normal of (0,0,-1) gives -1 and is counted. A product of 0
            // counts as well, which also catches triangles without area.
            const Vec3 face = glm::cross(b - a, cc - a);
            for (int k = 0; k < 3; ++k)
                if (glm::dot(face, data.normals[data.indices[i + static_cast<size_t>(k)]]) <= 0.0f) ++misturned;
        }
        // The corners are summed up first and checked once, so a mesh wound the wrong way gives
        // one failure with a number instead of one for each corner.
        EXPECT_EQ(misturned, 0);
        for (const Vec3& normal : data.normals) EXPECT_NEAR(glm::length(normal), 1.0f, 1e-4f);
    }
    EXPECT_EQ(engine::BuiltinMesh("Teapot"), nullptr);
    // The same name has to give the same shared mesh. Other tests rely on it when they compare a
    // filter's SharedMesh() with BuiltinMesh() by pointer.
    EXPECT_EQ(engine::BuiltinMesh("Box"), engine::BuiltinMesh("Box"));
}

TEST(MeshData, UndrawableDataIsRefusedAndTheMeshKept) {
    // The braces fill MeshData by position: vertices first, indices fourth, sections last. Moving
    // or inserting a field in that struct changes what this and the other literals in these tests
    // mean.
    const MeshData triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {0, 1, 2}, {}, {}};
    struct Case {
        const char* what;
        std::function<void(MeshData&)> spoil;
        const char* expected;
    };
    // Each case breaks one rule of the good triangle (3 positions, 3 indices), so the message can
    // name that rule alone. A second section {3, 3} asks for indices 3 to 5 where the last is 2. A
    // section {1, 2} starts inside a triangle and holds 2 indices, neither a multiple of 3.
    const Case cases[] = {
        {"index past the vertices", [](MeshData& d) { d.indices[2] = 3; }, "index 2 is 3, past the 3 positions"},
        {"incomplete triangle", [](MeshData& d) { d.indices.push_back(0); }, "index count 4 is not a multiple of 3"},
        {"normals miscounted", [](MeshData& d) { d.normals = {{0, 0, 1}}; }, "1 normals for 3 positions"},
        {"uvs miscounted", [](MeshData& d) { d.uvs = {{0, 0}, {1, 1}}; }, "2 texture coordinates for 3 positions"},
        {"colours miscounted", [](MeshData& d) { d.colors = {Color(1.0f)}; }, "1 colours for 3 positions"},
        {"not a number", [](MeshData& d) { d.positions[1].y = NAN; }, "position 1 is not a finite number"},
        {"section past the indices", [](MeshData& d) { d.sections = {{0, 3}, {3, 3}}; },
         "section 1 (indices 3 + 3) is not whole triangles within the 3 indices"},
        {"section splits a triangle", [](MeshData& d) { d.sections = {{1, 2}}; },
         "section 0 (indices 1 + 2) is not whole triangles within the 3 indices"},
    };
    engine::Mesh mesh;
    ASSERT_TRUE(mesh.SetData(triangle).Ok());
    // Taken after the good data went in. One mesh goes through all the cases, so an unchanged
    // version and 3 vertices after a refusal mean that SetData checks before it changes anything
    // and the triangle is still in place.
    const uint64_t version = mesh.Version();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshData bad = triangle;
        c.spoil(bad);
        engine::Status status = mesh.SetData(bad);
        ASSERT_FALSE(status.Ok());
        EXPECT_EQ(status.ErrorText(), c.expected);
        EXPECT_EQ(mesh.Version(), version);
        EXPECT_EQ(mesh.VertexCount(), 3);
    }
    // Missing normals come from the faces: cross(b - a, c - a) is +Z here.
    EXPECT_NEAR(mesh.Data().normals[0].z, 1.0f, 1e-5f);
}

TEST(MeshData, AMeshWithASourceDropsItsDataAndMakesItAgainWhenRead) {
    // The two sections are listed in the reverse order of their indices, so the parts cannot be
    // had by simply cutting the index list from the front.
    const MeshData quad{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {}, {}, {0, 2, 1, 0, 3, 2}, {}, {{3, 3}, {0, 3}}};
    int made = 0;
    engine::Mesh mesh = engine::Mesh::FromData(quad).Value();
    // A copy by value, not a reference: the mesh is about to drop the data it holds, and the copy
    // is what the data made again is compared with.
    const MeshData held = mesh.Data();
    // The source captures the counter and the quad by reference, so both must outlive the meshes
    // that may call it. They are declared before those meshes and are therefore destroyed after
    // them.
    mesh.SetSource([&made, &quad] {
        ++made;
        return quad;
    });
    const uint64_t version = mesh.Version();
    mesh.DropData();
    EXPECT_FALSE(mesh.HoldsData());
    // What drawing needs besides the vertices is kept, and asks nothing of the source.
    EXPECT_EQ(mesh.VertexCount(), 4);
    EXPECT_EQ(mesh.TriangleCount(), 2);
    EXPECT_EQ(mesh.IndexCount(), 6u);
    EXPECT_EQ(mesh.Parts().size(), 2u);
    EXPECT_EQ(mesh.Bounds().max, Vec3(1, 1, 0));
    // The counts, parts and bounds read above must come from what the mesh remembers. If one of
    // them went through Data(), the counter would already stand at 1 here.
    EXPECT_EQ(made, 0);
    // A copy made meanwhile reads the same data from the same source.
    const engine::Mesh copy(mesh);
    EXPECT_EQ(copy.Data().positions, held.positions);
    EXPECT_EQ(mesh.Data().indices, held.indices);
    EXPECT_EQ(mesh.Data().normals, held.normals) << "missing normals are filled in as they were";
    EXPECT_TRUE(mesh.HoldsData());
    // One call for the copy's Data() and one for the mesh's own. The second read of mesh.Data(),
    // for the normals, finds the data held again and costs no call.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(mesh.Version(), version) << "made again is not changed: the GPU copy stands";

    // New data forgets the source: it is the only copy, and stays.
    ASSERT_TRUE(mesh.SetData(quad).Ok());
    mesh.DropData();
    EXPECT_TRUE(mesh.HoldsData());
    engine::Mesh plain = engine::Mesh::FromData(quad).Value();
    plain.DropData();
    EXPECT_TRUE(plain.HoldsData()) << "without a source the data is kept";
}

TEST(MeshData, ASourceThatNoLongerMatchesGivesTrianglesThatDrawNothingOfTheSameSizes) {
    test::Stage stage;
    const MeshData triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {0, 1, 2}, {}, {}};
    engine::Mesh mesh = engine::Mesh::FromData(triangle, "Shrunk").Value();
    // The mesh was made with 3 positions and 3 indices, and this source now gives 1 position and
    // no indices. The data read later must still have the old counts, since callers have been told
    // those numbers.
    mesh.SetSource([] { return MeshData{{{0, 0, 0}}, {}, {}, {}, {}, {}}; });
    mesh.DropData();
    const MeshData& data = mesh.Data();
    ASSERT_EQ(data.positions.size(), 3u);
    ASSERT_EQ(data.indices.size(), 3u);
    // Corners that coincide give a triangle without area, so whatever still draws these indices
    // puts nothing on the screen.
    EXPECT_EQ(data.positions[0], data.positions[2]);
    EXPECT_TRUE(stage.Log().Contains("Mesh 'Shrunk': its source no longer gives its data"));
}

TEST(MeshFile, ReadsFlatArraysAndNamesTheBadValue) {
    TempAssets assets("meshfile");
    assets.Write("good.json", R"({"positions": [0,0,0, 1,0,0, 0,1,0], "uvs": [0,0, 1,0, 0,1], "indices": [0,2,1]})");
    auto good = engine::LoadMeshFile(assets.Root() / "good.json");
    ASSERT_TRUE(good.Ok()) << good.ErrorText();
    EXPECT_EQ(good.Value().TriangleCount(), 1);
    // The file winds its triangle 0, 2, 1. Its edges are then (0,1,0) and (1,0,0), whose cross
    // product is (0,0,-1). The normal filled in must follow the winding in the file, so it points
    // along -Z.
    EXPECT_NEAR(good.Value().Data().normals[0].z, -1.0f, 1e-5f);

    struct Case {
        const char* text;
        const char* expected;
    };
    // The paths name the offending element counting from 0, so /positions/2 is the third number.
    // 1e999 does not fit a double and fails while the JSON is parsed. 1e300 does fit, but not a
    // float, so it has to be caught by the check for finite numbers. The last case is sound JSON
    // and fails on the mesh's own rule about indices.
    const Case cases[] = {
        {"{", "bad.json: malformed JSON at line 1"},
        {R"({"positions": [0,0,1e999], "indices": []})", "bad.json: /positions/2: number overflow parsing '1e999'"},
        {R"({"positions": [0,0,1e300], "indices": []})", "bad.json: /positions/2: expected a finite number"},
        {R"({"indices": []})", "bad.json: /positions: missing"},
        {R"({"positions": [0,0], "indices": []})", "bad.json: /positions: 2 numbers is not a multiple of 3"},
        {R"({"positions": [0,0,"x"], "indices": []})", "bad.json: /positions/2: expected a finite number"},
        {R"({"positions": [0,0,0], "indices": [0,0,-1]})", "bad.json: /indices/2: expected a whole number from 0"},
        {R"({"positions": [0,0,0], "indices": [0,0,1]})", "bad.json: index 2 is 1, past the 1 positions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        assets.Write("bad.json", c.text);
        auto bad = engine::LoadMeshFile(assets.Root() / "bad.json");
        ASSERT_FALSE(bad.Ok());
        // Searched for, not compared whole, as the message may say more around the expected part,
        // such as the parser's own words for malformed JSON.
        EXPECT_NE(bad.ErrorText().find(c.expected), std::string::npos) << bad.ErrorText();
    }
}

// ---------------------------------------------------------------------------------
// Per-copy meshes and materials.

TEST(MeshComponents, OwnMeshAndMaterialAreMadeOnFirstUseAndLeaveTheSharedOnesAlone) {
    test::Stage stage;
    SceneObject& original = MakeMesh("Crate", "Box", {0, 0, 0}, {1, 0, 0, 1});
    auto& filter = *original.GetComponent<MeshFilter>();
    auto& renderer = *original.GetComponent<MeshRenderer>();
    // The copy is made before either object has asked for a material or mesh of its own, so the
    // two start out sharing both. Everything below depends on that starting point.
    SceneObject& copy = engine::Instantiate(original, {1, 0, 0}, engine::kQuatIdentity);
    auto& copyFilter = *copy.GetComponent<MeshFilter>();
    auto& copyRenderer = *copy.GetComponent<MeshRenderer>();

    // Copies share the material: a change through the shared one reaches both.
    EXPECT_EQ(copyRenderer.SharedMaterial(), renderer.SharedMaterial());
    // Written through the original and read through the copy: this shows one object behind both
    // pointers, where comparing colours set before the copy would not.
    renderer.SharedMaterial()->color = {0, 1, 0, 1};
    EXPECT_EQ(copyRenderer.SharedMaterial()->color, Color(0, 1, 0, 1));

    // Material(): a copy of its own, once; the other renderer keeps the shared one.
    engine::Material& own = copyRenderer.Material();
    own.color = {0, 0, 1, 1};
    EXPECT_EQ(&copyRenderer.Material(), &own);
    // After Material() the renderer's shared pointer leads to its own copy. Code that reads
    // SharedMaterial() to draw therefore sees the change without asking which of the two it has.
    EXPECT_EQ(copyRenderer.SharedMaterial().get(), &own);
    EXPECT_EQ(renderer.SharedMaterial()->color, Color(0, 1, 0, 1));

    // Mesh(): the built-in box is never changed through a filter.
    const auto box = engine::BuiltinMesh("Box");
    engine::Mesh& mesh = copyFilter.Mesh();
    // If Mesh() handed out the built-in box, this would turn each object that uses it into a quad.
    // The box still having 12 triangles further down (6 faces of 2) shows that it did not.
    ASSERT_TRUE(mesh.SetData(engine::MakeQuad()).Ok());
    EXPECT_EQ(&copyFilter.Mesh(), &mesh);
    EXPECT_EQ(copyFilter.SharedMesh().get(), &mesh);
    EXPECT_NE(mesh.Id(), box->Id());
    EXPECT_EQ(filter.SharedMesh(), box);
    EXPECT_EQ(box->TriangleCount(), 12);
    // Setting a shared mesh drops the own copy.
    copyFilter.SetSharedMesh(engine::BuiltinMesh("Sphere"));
    EXPECT_FALSE(copyFilter.HasOwnMesh());
}

// ---------------------------------------------------------------------------------
// Scene files.

TEST(RenderSceneFile, ComponentsReadTheirFields) {
    TempAssets assets("scene");
    // The build list names scenes without folder or extension: "Look" here is the file
    // scenes/Look.json written below.
    assets.Write("build.json", R"({"scenes": ["Look"]})");
    assets.Write("meshes/tri.json", R"({"positions": [0,0,0, 0,1,0, 1,0,0], "indices": [0,1,2]})");
    assets.Write("scenes/Look.json", R"({"objects": [
        {"name": "Ball", "layer": 3, "components": [
            {"type": "MeshFilter", "mesh": "Sphere"},
            {"type": "MeshRenderer", "color": [1, 0, 0], "unlit": true, "texture": "textures/gone.png",
             "textureScale": [2, 3]}]},
        {"name": "Tri", "components": [{"type": "MeshFilter", "mesh": "meshes/tri.json"}]},
        {"name": "Eye", "tag": "MainCamera", "components": [
            {"type": "Camera", "fieldOfView": 75, "depth": 2, "cullingMask": [0, 9], "nearClip": 0.3,
             "farClip": 200, "clearDepthOnly": true}]},
        {"name": "Look", "components": [
            {"type": "RenderSettings", "fog": true, "fogColor": [0.1, 0.2, 0.3], "fogStart": 5, "fogEnd": 50,
             "sky": "SolidColor", "skyColor": [0, 0, 1], "ambientColor": [0.5, 0.5, 0.5]}]},
        {"name": "Sparks", "components": [{"type": "ParticleRenderer", "blend": "Additive"}]}
    ]})");
    // The files are written before the stage is pointed at them and loads the scene. The temporary
    // folder is declared first, so it is still there while the stage is torn down.
    test::Stage stage(test::AssetsAt(assets.Root()));
    stage.Load("Look");

    auto* renderer = SceneObject::Find("Ball")->GetComponent<MeshRenderer>();
    // The file gives three numbers for the colour, and the missing fourth is read as an alpha of
    // 1.
    EXPECT_EQ(renderer->SharedMaterial()->color, Color(1, 0, 0, 1));
    EXPECT_TRUE(renderer->SharedMaterial()->unlit);
    EXPECT_EQ(renderer->SharedMaterial()->textureScale, Vec2(2, 3));
    // A missing image costs only the picture: drawn white, and said so.
    EXPECT_EQ(renderer->SharedMaterial()->mainTexture.Shared(), engine::Texture::White());
    EXPECT_TRUE(stage.Log().Contains("Texture 'textures/gone.png': missing file"));
    // A plain name such as "Sphere" picks a built-in mesh, while "meshes/tri.json" is read from
    // the assets folder. The next line checks that second way by its single triangle.
    EXPECT_EQ(SceneObject::Find("Ball")->GetComponent<MeshFilter>()->SharedMesh(), engine::BuiltinMesh("Sphere"));
    EXPECT_EQ(SceneObject::Find("Tri")->GetComponent<MeshFilter>()->SharedMesh()->TriangleCount(), 1);

    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->fieldOfView, 75.0f);
    EXPECT_EQ(camera->depth, 2);
    // The list in the file holds layer numbers, not bits: [0, 9] becomes 1 + 512 = 513.
    EXPECT_EQ(camera->cullingMask, (1u << 0) | (1u << 9));
    EXPECT_EQ(camera->nearClip, 0.3f);
    EXPECT_EQ(camera->farClip, 200.0f);
    EXPECT_TRUE(camera->clearDepthOnly);

    const engine::RenderSettings* look = engine::RenderSettings::Active();
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->fog);
    EXPECT_EQ(look->fogEnd, 50.0f);
    EXPECT_EQ(look->sky, engine::SkyMode::SolidColor);
    EXPECT_EQ(look->skyColor, Color(0, 0, 1, 1));
    EXPECT_EQ(SceneObject::Find("Sparks")->GetComponent<engine::ParticleRenderer>()->blend,
              engine::ParticleBlend::Additive);
}

TEST(RenderSceneFile, BadValuesRefuseTheFile) {
    struct Case {
        const char* component;
        const char* expected;
    };
    // The paths lead to the component's field inside the scene file, and into the list where one
    // entry is at fault: in [3, 40] it is entry 1. A texture path that leaves the assets refuses
    // the scene, whereas a texture that is merely missing is drawn white, as the test above shows.
    const Case cases[] = {
        {R"({"type": "MeshFilter", "mesh": "Teapot"})", "/objects/0/components/0/mesh: no built-in mesh named 'Teapot'"},
        {R"({"type": "MeshFilter", "mesh": "meshes/gone.json"})", "/objects/0/components/0/mesh: missing file"},
        {R"({"type": "MeshRenderer", "texture": "../secret.png"})", "/objects/0/components/0/texture: path '../secret.png' leaves the assets"},
        {R"({"type": "Camera", "cullingMask": [3, 40]})", "/objects/0/components/0/cullingMask/1: expected a layer from 0 to 31"},
        {R"({"type": "Camera", "cullingMask": "Some"})", "/objects/0/components/0/cullingMask: expected \"Everything\""},
        {R"({"type": "RenderSettings", "sky": "Stars"})", "/objects/0/components/0/sky: no member named \"Stars\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        TempAssets assets("bad");
        assets.Write("build.json", R"({"scenes": ["Bad"]})");
        // The first literal is wrapped in a std::string because two character pointers cannot be
        // joined with +.
        assets.Write("scenes/Bad.json", std::string(R"({"objects": [{"name": "A", "components": [)") + c.component + "]}]}");
        test::Stage stage(test::AssetsAt(assets.Root()));
        // The loader is called directly for its Status, because here the failure to load is the
        // result under test.
        engine::Status status = stage.GetEngine().Loader().LoadNow("Bad");
        ASSERT_FALSE(status.Ok());
        EXPECT_NE(status.ErrorText().find(c.expected), std::string::npos) << status.ErrorText();
    }
}

// ---------------------------------------------------------------------------------
// Cameras and what a frame gathers.

TEST(CameraMath, LeftHandedViewSeesPlusZAndNotMinusZ) {
    test::Stage stage;
    Camera& camera = MakeCamera("Eye");
    struct Case {
        Vec3 point;
        bool inside;
    };
    // At 5 m the view reaches 5 × tan 30° ≈ 2.9 m up and down, and it is wider than it is tall, so
    // x = 1 is well inside. The point at 2000 m is straight ahead and is left out by the far plane
    // alone.
    const Case cases[] = {{{0, 0, 5}, true}, {{0, 0, -5}, false}, {{1, 0, 5}, true}, {{0, 0, 2000}, false}};
    for (const Case& c : cases) {
        // A point is in view when x, y and z divided by w lie between -1 and 1. Comparing with w
        // itself saves the division, which would flip the signs for points behind the eye, where w
        // is negative.
        const engine::Vec4 clip = camera.ViewProjectionMatrix() * engine::Vec4(c.point, 1.0f);
        const bool inside = clip.w > 0 && std::abs(clip.x) <= clip.w && std::abs(clip.y) <= clip.w &&
                            std::abs(clip.z) <= clip.w;
        EXPECT_EQ(inside, c.inside) << c.point.x << "," << c.point.y << "," << c.point.z;
    }
    // A point to the right shows right of centre, one above shows above (y down).
    const Vec3 right = camera.WorldToScreenPoint({1, 0, 5});
    const Vec3 above = camera.WorldToScreenPoint({0, 1, 5});
    EXPECT_GT(right.x, engine::Screen::Width() / 2.0f);
    EXPECT_LT(above.y, engine::Screen::Height() / 2.0f);
    // The third value is the distance ahead of the camera in metres, not a depth between 0 and 1.
    EXPECT_NEAR(right.z, 5.0f, 1e-4f);

    // Turned 90° about Y, the camera looks along +X.
    camera.GetTransform().SetEulerAngles({0, 90, 0});
    const engine::Ray ray = camera.ViewportPointToRay({0.5f, 0.5f});
    EXPECT_NEAR(ray.direction.x, 1.0f, 1e-4f);
    const engine::Ray mouse = camera.ScreenPointToRay({engine::Screen::Width() / 2.0f, engine::Screen::Height() / 2.0f});
    // The dot product of two unit directions is 1 when they are the same. The window's centre in
    // pixels and (0.5, 0.5) in viewport terms must therefore lead to one ray.
    EXPECT_NEAR(glm::dot(mouse.direction, ray.direction), 1.0f, 1e-5f);
}

TEST(CameraMath, MainIsTheFirstEnabledTaggedCamera) {
    test::Stage stage;
    MakeCamera("Untagged");
    Camera& disabled = MakeCamera("Off");
    disabled.Owner().tag = "MainCamera";
    // Two ways of being off are covered: here the component is disabled, and further down the
    // whole object of the main camera is made inactive. With both off, the tagged but disabled
    // camera must not step in, and neither must the untagged one.
    disabled.SetEnabled(false);
    Camera& main = MakeCamera("Main");
    main.Owner().tag = "MainCamera";
    EXPECT_EQ(Camera::Main(), &main);
    main.Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST(RenderScene, GathersCamerasByDepthTheFirstSunAndTheNearestLights) {
    test::Stage stage;
    // Created in the order 5, -1, 2, 2, and expected as -1, 2, 2, 5. The two of equal depth must
    // keep the order in which they were made, so the sort has to be a stable one.
    Camera& late = MakeCamera("Late", {}, 5);
    Camera& first = MakeCamera("First", {}, -1);
    Camera& tieA = MakeCamera("TieA", {}, 2);
    Camera& tieB = MakeCamera("TieB", {}, 2);
    MakeCamera("Disabled", {}, 0).SetEnabled(false);

    // The return type is spelled out because a lambda would otherwise return a copy of the Light,
    // and the callers' changes would not reach the one in the scene.
    auto light = [](const char* name, LightType type, Vec3 position) -> Light& {
        SceneObject& object = SceneObject::Create(name);
        object.GetTransform().SetPosition(position);
        Light& added = object.AddComponent<Light>();
        added.type = type;
        return added;
    };
    light("SunOff", LightType::Directional, {}).SetEnabled(false);
    Light& sun = light("Sun", LightType::Directional, {});
    light("Moon", LightType::Directional, {});
    std::vector<Light*> points;
    // Light i stands at z = 10 - i, so a higher number is nearer to the box at the origin: light 0
    // at 10 m, light 9 at 1 m. Odd numbers are spots, so that both kinds take part in the same
    // ranking.
    for (int i = 0; i < 10; ++i) {
        points.push_back(&light("Point", i % 2 ? LightType::Spot : LightType::Point, {0, 0, 10.0f - static_cast<float>(i)}));
        points.back()->range = 100;
    }
    // The nearest light of all is switched off through its object, so a gather that looked at the
    // component alone would put it first.
    points[9]->Owner().SetActive(false);
    Light& shortReach = light("Short", LightType::Point, {30, 0, 0});
    shortReach.range = 1;

    SceneObject& hidden = MakeMesh("Hidden", "Box", {}, {1, 1, 1, 1});
    hidden.GetComponent<MeshRenderer>()->SetEnabled(false);
    MakeMesh("Shown", "Box", {}, {1, 1, 1, 1}, false);
    // A renderer without a filter has no mesh to draw and must be passed over without harm. With
    // the disabled one above, one of the three renderers is left.
    SceneObject::Create("NoFilter").AddComponent<MeshRenderer>();

    engine::RenderScene scene;
    scene.Gather();
    EXPECT_EQ(scene.Cameras(), (std::vector<Camera*>{&first, &tieA, &tieB, &late}));
    EXPECT_EQ(scene.DirectionalLight(), &sun);
    ASSERT_EQ(scene.Meshes().size(), 1u);
    EXPECT_EQ(scene.Meshes()[0].filter->Owner().name, "Shown");
    // Every active point and spot light, where it stands, in hierarchy order.
    std::vector<const Light*> local;
    for (const engine::RenderScene::LocalLight& gathered : scene.LocalLights()) {
        local.push_back(gathered.light);
        EXPECT_EQ(gathered.position, gathered.light->GetTransform().Position());
    }
    // Lights 0 to 8 and the short one make 10 gathered lights. The one out of reach is listed too,
    // because reach depends on the mesh and is settled later, in LightsOn.
    std::vector<const Light*> expected(points.begin(), points.begin() + 9);
    expected.push_back(&shortReach);
    EXPECT_EQ(local, expected);

    // The mesh is lit by the 8 nearest that reach it, nearest first (light 9 is
    // inactive, light 0 the farthest, the short one out of reach).
    engine::DrawQueue queue;
    queue.Cull(scene, first, first.ProjectionMatrix(4.0f / 3.0f) * first.ViewMatrix(), Vec3(0.0f), false);
    ASSERT_EQ(queue.Opaque().size(), 1u);
    std::vector<const engine::RenderScene::LocalLight*> reaching;
    queue.LightsOn(queue.Opaque()[0], reaching);
    ASSERT_EQ(reaching.size(), 8u);
    // Entry 0 is light 8 at 2 m and entry 7 is light 1 at 9 m. Light 0 at 10 m would be the ninth
    // and falls away.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(reaching[static_cast<size_t>(i)]->light, points[static_cast<size_t>(8 - i)]);
}

namespace {

/// Gathers the scene and queues what a camera at the origin (4:3) draws, in order.
void CullAndSort(const Camera& camera, engine::RenderScene& scene, engine::DrawQueue& queue) {
    // Gather must come first, since Cull goes through what the scene holds at that moment. The eye
    // position handed to Cull is fixed at the origin, so the distances fit only cameras that stand
    // there.
    scene.Gather();
    queue.Cull(scene, camera, camera.ProjectionMatrix(4.0f / 3.0f) * camera.ViewMatrix(), Vec3(0.0f), false);
    queue.Sort();
}

}  // namespace

TEST(DrawQueue, KeepsWhatTheCameraSeesGroupedByVariantNearestFirstAndBlendedFarthestFirst) {
    test::Stage stage;
    Camera& camera = MakeCamera("Eye");
    MakeMesh("Far red", "Box", {0, 0, 9}, {1, 0, 0, 1});
    MakeMesh("Near red", "Box", {0.5f, 0, 4}, {1, 0, 0, 1});
    MakeMesh("Lit", "Box", {-0.5f, 0, 6}, {1, 1, 1, 1}, false);
    MakeMesh("Lit by the lamp", "Box", {3, 0, 20}, {1, 1, 1, 1}, false);
    MakeMesh("Behind", "Box", {0, 0, -5}, {1, 0, 0, 1});
    MakeMesh("Near glass", "Box", {0, 1, 5}, {1, 1, 1, 0.5f});
    MakeMesh("Far glass", "Box", {0, 1, 8}, {1, 1, 1, 0.5f});
    SceneObject& hidden = MakeMesh("Other layer", "Box", {0, 0, 7}, {1, 0, 0, 1});
    hidden.layer = 9;
    // Every layer but 9. The box on that layer stands at 7 m between the two red ones, so it would
    // show up in the list if the mask were ignored.
    camera.cullingMask = ~(1 << 9);
    SceneObject& far = MakeMesh("Past its draw distance", "Box", {0, 0, 40}, {1, 0, 0, 1});
    // Material() gives this box a material of its own, so the limit of 10 m applies to it alone
    // and not to other red boxes. It stands at 40 m.
    far.GetComponent<MeshRenderer>()->Material().drawDistance = 10;
    SceneObject& lamp = SceneObject::Create("Lamp");
    lamp.GetTransform().SetPosition({3, 1, 20});
    // The lamp hangs 0.5 m above the top of the box at (3, 0, 20) and reaches 2 m. The other boxes
    // are more than 10 m away from it, so one box alone gets the variant with point lights.
    lamp.AddComponent<Light>().range = 2;
    stage.Frames(1);
    engine::RenderScene scene;
    engine::DrawQueue queue;
    CullAndSort(camera, scene, queue);
    auto names = [](const std::vector<engine::QueuedMesh>& list) {
        std::vector<std::string> out;
        for (const engine::QueuedMesh& queued : list) out.push_back(queued.draw->filter->Owner().name);
        return out;
    };
    // Both red boxes are unlit and share the variant 0, so they come first, 4 m before 9 m. The
    // lit ones follow by variant and not by distance: "Lit" at 6 m comes after the red box at 9 m.
    EXPECT_EQ(names(queue.Opaque()), (std::vector<std::string>{"Near red", "Far red", "Lit", "Lit by the lamp"}));
    // An alpha of 0.5 is what sends the two glass boxes to this list. They run from 8 m to 5 m,
    // the other way round, because blending needs what lies behind to be drawn already.
    EXPECT_EQ(names(queue.Blended()), (std::vector<std::string>{"Far glass", "Near glass"}));
    using namespace engine::shaders;
    const std::vector<unsigned> variants = {queue.Opaque()[0].variant, queue.Opaque()[2].variant,
                                            queue.Opaque()[3].variant};
    // A box is small: it is lit at its vertices, its one lamp summed there too.
    EXPECT_EQ(variants, (std::vector<unsigned>{0u, kMeshLit | kMeshVertexLights,
                                               kMeshLit | kMeshPointLights | kMeshVertexLights}));
}

namespace {

/// Quads on the ground (y = 0), each one section: x from `left` to `left` + `size`, z 10
/// to 10 + `size`, all vertices of a quad with the colour given.
std::shared_ptr<const engine::Mesh> GroundQuads(const std::vector<std::pair<float, Color>>& quads, float size = 2) {
    MeshData data;
    for (const auto& [left, color] : quads) {
        const auto first = static_cast<uint32_t>(data.positions.size());
        // The corners go left near, left far, right far, right near. For a triangle of the first
        // three, the edges (0, 0, size) and (size, 0, size) have a cross product along +Y, so the
        // quads face up. Another order would turn them away from a camera above.
        for (Vec3 corner : {Vec3(left, 0, 10), Vec3(left, 0, 10 + size), Vec3(left + size, 0, 10 + size),
                            Vec3(left + size, 0, 10)}) {
            data.positions.push_back(corner);
            data.colors.push_back(color);
        }
        // The section is added before its indices, while the index count still is the place where
        // they will start: 0 for the first quad, 6 for the second, 12 for the third.
        data.sections.push_back({static_cast<uint32_t>(data.indices.size()), 6});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) data.indices.push_back(first + i);
    }
    auto mesh = engine::Mesh::FromData(std::move(data), "ground");
    return std::make_shared<const engine::Mesh>(std::move(mesh.Value()));
}

}  // namespace

TEST(MeshData, PartsCarryTheirBoundsAndTheColourChannelsTheyShow) {
    // The channels form a bit mask with red 1, green 2 and blue 4. The faint green of 0.001 is
    // 0.26 of 255 and rounds to 0, so that part shows red alone, while the mixed one gives 1 + 4 =
    // 5.
    const Color red{1, 0, 0, 1}, faint{0.999f, 0.001f, 0, 1}, mixed{0.5f, 0, 0.5f, 1};
    const auto mesh = GroundQuads({{0, red}, {4, faint}, {8, mixed}});
    ASSERT_EQ(mesh->Parts().size(), 3u);
    // A channel too faint to survive the GPU's 8-bit colour does not count.
    EXPECT_EQ(mesh->Parts()[0].channels, 1u);
    EXPECT_EQ(mesh->Parts()[1].channels, 1u);
    EXPECT_EQ(mesh->Parts()[2].channels, 5u);
    EXPECT_EQ(mesh->Parts()[1].bounds.min, Vec3(4, 0, 10));
    EXPECT_EQ(mesh->Parts()[1].bounds.max, Vec3(6, 0, 12));
    // Two triangles of 2 m²: vertices 2 m apart.
    EXPECT_FLOAT_EQ(mesh->Parts()[1].spacing, 2.0f);
    // Without sections the mesh is one part; without colours it shows every channel.
    const auto box = engine::BuiltinMesh("Box");
    ASSERT_EQ(box->Parts().size(), 1u);
    EXPECT_EQ(box->Parts()[0].section.indexCount, box->Data().indices.size());
    EXPECT_EQ(box->Parts()[0].channels, 7u);
    // A face of the box is cut into two right triangles of 0.5 m². The short side of such a
    // triangle is the root of twice its area: here the root of 1 is 1 m, and for the quads above
    // the root of 4 is 2 m.
    EXPECT_FLOAT_EQ(box->Parts()[0].spacing, 1.0f);

    // Weighted by area: one large quad among many tiny ones makes the part coarse.
    MeshData coarseData;
    auto quad = [&coarseData](Vec3 corner, float size) {
        const auto first = static_cast<uint32_t>(coarseData.positions.size());
        for (Vec3 offset : {Vec3(0, 0, 0), Vec3(0, 0, size), Vec3(size, 0, size), Vec3(size, 0, 0)})
            coarseData.positions.push_back(corner + offset);
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) coarseData.indices.push_back(first + i);
    };
    // The large quad covers 100 m², the hundred small ones 1 m² together. Weighted by area the
    // spacing is (100 × 10 + 1 × 0.1) / 101 ≈ 9.9 m, while an average over the triangles would
    // give about 0.2 m and hide the coarse part.
    quad(Vec3(0.0f), 10.0f);
    for (int i = 0; i < 100; ++i) quad(Vec3(20.0f + static_cast<float>(i), 0, 0), 0.1f);
    auto coarse = engine::Mesh::FromData(std::move(coarseData));
    ASSERT_TRUE(coarse);
    EXPECT_GT(coarse.Value().Parts()[0].spacing, 9.0f);
}

TEST(DrawQueue, PartsAreCulledAndLitOnTheirOwnAndAlikeNeighboursDrawnAsOne) {
    test::Stage stage;
    Camera& camera = MakeCamera("Eye");
    SceneObject& ground = SceneObject::Create("Ground");
    const Color grass{1, 0, 0, 1};
    // Two quads in view side by side, one in view by the lamp, one far to the side.
    ground.AddComponent<MeshFilter>().SetSharedMesh(GroundQuads({{-3, grass}, {-1, grass}, {5, grass}, {200, grass}}));
    auto material = std::make_shared<engine::Material>();
    // One splat texture is enough to make the material a splatted one. The quads are pure red, so
    // they show layer 0 alone.
    material->splatTextures[0] = engine::Texture::White();
    ground.AddComponent<MeshRenderer>().SetSharedMaterial(material);
    SceneObject& lamp = SceneObject::Create("Lamp");
    lamp.GetTransform().SetPosition({6, 0.5f, 11});
    lamp.AddComponent<Light>().range = 1;
    SceneObject& behind = SceneObject::Create("Lamp behind the camera");
    behind.GetTransform().SetPosition({0, 0, -50});
    // This lamp reaches from z = -55 to -45 and touches nothing that the camera sees. It must be
    // gone from the queue's lights, not just from the lists of single parts.
    behind.AddComponent<Light>().range = 5;
    stage.Frames(1);

    engine::RenderScene scene;
    engine::DrawQueue queue;
    CullAndSort(camera, scene, queue);
    ASSERT_EQ(queue.Lights().size(), 1u);
    EXPECT_EQ(queue.Lights()[0].light, lamp.GetComponent<Light>());

    using namespace engine::shaders;
    // Their vertices lie 2 m apart: lit per vertex.
    const unsigned grassOnly = kMeshSplat | kMeshLayer0 | kMeshLit | kMeshVertexLights;
    ASSERT_EQ(queue.Opaque().size(), 2u);
    EXPECT_EQ(queue.Opaque()[0].variant, grassOnly);
    EXPECT_EQ(queue.Opaque()[0].section.firstIndex, 0u);
    // Two quads of 6 indices joined into one range that starts at 0. The third quad begins at
    // index 12 and stays apart because a lamp reaches it, which gives it another variant.
    EXPECT_EQ(queue.Opaque()[0].section.indexCount, 12u);
    EXPECT_EQ(queue.Opaque()[1].variant, grassOnly | kMeshPointLights);
    EXPECT_EQ(queue.Opaque()[1].section.firstIndex, 12u);
    EXPECT_EQ(queue.Opaque()[1].section.indexCount, 6u);
    std::vector<const engine::RenderScene::LocalLight*> reaching;
    queue.LightsOn(queue.Opaque()[0], reaching);
    EXPECT_TRUE(reaching.empty());
}

namespace {

/// A box with a material of its own, `change` applied to it.
void MaterialBox(const char* name, Vec3 position, const std::function<void(engine::Material&)>& change) {
    SceneObject& object = SceneObject::Create(name);
    object.GetTransform().SetPosition(position);
    object.AddComponent<MeshFilter>().SetSharedMesh(engine::BuiltinMesh("Box"));
    // Each box gets a new material object, so whether boxes are drawn as one must be decided by
    // what the materials hold, not by whether they are the same object.
    auto material = std::make_shared<engine::Material>();
    change(*material);
    object.AddComponent<MeshRenderer>().SetSharedMaterial(std::move(material));
}

// Reads the marks that sorting leaves in the queue: the first entry of a run holds the number of
// copies drawn with it, the others in the run hold 0, and an entry drawn alone holds 1. A run of
// three therefore reads 3, 0, 0.
std::vector<std::pair<std::string, uint32_t>> CopiesOf(const engine::DrawQueue& queue) {
    std::vector<std::pair<std::string, uint32_t>> drawn;
    for (const engine::QueuedMesh& queued : queue.Opaque())
        drawn.emplace_back(queued.draw->filter->Owner().name, queued.copies);
    return drawn;
}
using Copies = std::vector<std::pair<std::string, uint32_t>>;

}  // namespace

TEST(DrawQueue, WholeCopiesOfOneMeshWithMaterialsAlikeButForColourAreMarkedToDrawAsOne) {
    test::Stage stage;
    Camera& camera = MakeCamera("Eye");
    // The tiled box is third by distance, right between the boxes that can be joined. A sort by
    // distance alone would cut the run in two.
    MaterialBox("Copy 1", {0, 0, 5}, [](engine::Material&) {});
    MaterialBox("Red copy", {2, 0, 6}, [](engine::Material& m) { m.color = {1, 0, 0, 1}; });
    MaterialBox("Tiled", {-2, 0, 7}, [](engine::Material& m) { m.textureScale = {2, 2}; });
    MaterialBox("Copy 2", {0, 2, 8}, [](engine::Material&) {});
    MaterialBox("Copy 3", {0, -2, 9}, [](engine::Material& m) { m.color = {0, 1, 0, 1}; });
    stage.Frames(1);
    engine::RenderScene scene;
    engine::DrawQueue queue;
    CullAndSort(camera, scene, queue);
    // A material that draws otherwise (here its texture scale) is sorted apart from the
    // run, before or after it, however near it is.
    const Copies tiledLast = {{"Copy 1", 4}, {"Red copy", 0}, {"Copy 2", 0}, {"Copy 3", 0}, {"Tiled", 1}};
    const Copies tiledFirst = {{"Tiled", 1}, {"Copy 1", 4}, {"Red copy", 0}, {"Copy 2", 0}, {"Copy 3", 0}};
    const Copies copies = CopiesOf(queue);
    EXPECT_TRUE(copies == tiledLast || copies == tiledFirst) << ::testing::PrintToString(copies);
}

TEST(DrawQueue, BlendedCopiesNextToEachOtherFarthestFirstAreMarkedToDrawAsOne) {
    test::Stage stage;
    Camera& camera = MakeCamera("Eye");
    // The inner function takes alpha by value, because it is called after the outer one has
    // returned.
    auto glass = [](float alpha) { return [alpha](engine::Material& m) { m.color = {1, 1, 1, alpha}; }; };
    // The distances run 9, about 8.1, 7.1 and 6.1 m. The first two differ in alpha alone and are
    // neighbours, so they join. The tinted sheet is unlit, which makes its material draw
    // differently, and it cuts the near glass off from them.
    MaterialBox("Far glass", {0, 0, 9}, glass(0.5f));
    MaterialBox("Middle glass", {1, 0, 8}, glass(0.3f));
    MaterialBox("Tinted sheet", {-1, 0, 7}, [](engine::Material& m) {
        m.color = {1, 1, 1, 0.5f};
        m.unlit = true;
    });
    MaterialBox("Near glass", {0, 1, 6}, glass(0.5f));
    stage.Frames(1);
    engine::RenderScene scene;
    engine::DrawQueue queue;
    CullAndSort(camera, scene, queue);
    // Farthest first stays: the near glass, drawn after another material, is not joined to the far ones.
    Copies blended;
    for (const engine::QueuedMesh& queued : queue.Blended())
        blended.emplace_back(queued.draw->filter->Owner().name, queued.copies);
    EXPECT_EQ(blended, (Copies{{"Far glass", 2}, {"Middle glass", 0}, {"Tinted sheet", 1}, {"Near glass", 1}}));
}

TEST(DrawQueue, CopiesLitPerVertexJoinUnderAnyLampsThatFitADrawPerPixelOnlyUnderTheSame) {
    struct Case {
        float scale;  // of the boxes, their places and the lamps' places and reach
        bool perVertex;
    };
    // 1 m boxes are lit per vertex; 4 m ones, 12 triangles 4 m apart, per pixel.
    for (const Case c : {Case{1.0f, true}, Case{4.0f, false}}) {
        SCOPED_TRACE(c.scale);
        test::Stage stage;
        Camera& camera = MakeCamera("Eye");
        auto shared = std::make_shared<engine::Material>();
        // Boxes 0, 2 and 4 under the left lamp, 1 and 3 under the right one, 5 under none;
        // nearest first within each.
        for (int i = 0; i < 6; ++i) {
            SceneObject& box = SceneObject::Create("Box " + std::to_string(i));
            const float x = i == 5 ? 0.0f : (i % 2 == 0 ? -3.0f : 3.0f);
            const float z = i == 5 ? 15.0f : 10.0f + static_cast<float>(i);
            // Places, sizes and reach all grow by the same factor, so the same lamps reach the
            // same boxes in both cases. What changes is the distance between vertices, 1 m or 4 m,
            // and with it the choice between lighting per vertex and per pixel.
            box.GetTransform().SetPosition(Vec3(x, 0, z) * c.scale);
            box.GetTransform().SetLocalScale(Vec3(c.scale));
            box.AddComponent<MeshFilter>().SetSharedMesh(engine::BuiltinMesh("Box"));
            box.AddComponent<MeshRenderer>().SetSharedMaterial(shared);
        }
        for (const float x : {-3.0f, 3.0f}) {
            SceneObject& lamp = SceneObject::Create("Lamp");
            lamp.GetTransform().SetPosition(Vec3(x, 2, 12) * c.scale);
            lamp.AddComponent<Light>().range = 3 * c.scale;
        }
        stage.Frames(1);
        engine::RenderScene scene;
        engine::DrawQueue queue;
        CullAndSort(camera, scene, queue);
        const Copies copies = CopiesOf(queue);
        ASSERT_EQ(copies.size(), 6u);
        // It is the farthest box and still comes first, because the list is grouped by variant
        // before distance and its variant lacks the bit for point lights.
        EXPECT_EQ(copies[0], (std::pair<std::string, uint32_t>{"Box 5", 1}));  // unlit by lamps: its own variant
        EXPECT_EQ((queue.Opaque()[1].variant & engine::shaders::kMeshVertexLights) != 0, c.perVertex);
        const Copies lit(copies.begin() + 1, copies.end());
        const Copies leftFirst = {{"Box 0", 3}, {"Box 2", 0}, {"Box 4", 0}, {"Box 1", 2}, {"Box 3", 0}};
        const Copies rightFirst = {{"Box 1", 2}, {"Box 3", 0}, {"Box 0", 3}, {"Box 2", 0}, {"Box 4", 0}};
        if (c.perVertex) {
            // One call, lit by both lamps: the one out of a box's reach adds nothing to it.
            EXPECT_EQ(lit[0].second, 5u);
        } else {
            // The two lamp groups, in either order after the lamp-less one.
            EXPECT_TRUE(lit == leftFirst || lit == rightFirst);
        }
        for (const engine::QueuedMesh& queued : queue.Opaque()) {
            // Entries with 0 copies are drawn with the first of their run, and box 5 with its
            // single copy has no lamp. What is left are the entries that stand for a whole group.
            if (queued.copies < 2) continue;
            std::vector<const engine::RenderScene::LocalLight*> lights;
            queue.LightsOn(queued, lights);
            // Per vertex the one call for five boxes carries both lamps. Per pixel each group was
            // kept apart so that its call carries just the lamp that reaches it.
            EXPECT_EQ(lights.size(), c.perVertex ? 2u : 1u);
        }
    }
}

TEST(DrawQueue, NeighbouringPartsLitPerVertexJoinUnderDifferentLampsPerPixelOnlyUnderTheSame) {
    struct Case {
        float size;  // of the two quads, side by side, each under a lamp of its own
        size_t entries;
    };
    // 2 m quads are lit per vertex; 8 m ones, two triangles 8 m apart, per pixel.
    for (const Case c : {Case{2.0f, 1}, Case{8.0f, 2}}) {
        SCOPED_TRACE(c.size);
        test::Stage stage;
        Camera& camera = MakeCamera("Eye");
        SceneObject& ground = SceneObject::Create("Ground");
        const Color grass{1, 0, 0, 1};
        ground.AddComponent<MeshFilter>().SetSharedMesh(GroundQuads({{-c.size, grass}, {0, grass}}, c.size));
        auto material = std::make_shared<engine::Material>();
        material->splatTextures[0] = engine::Texture::White();
        ground.AddComponent<MeshRenderer>().SetSharedMaterial(material);
        for (const float x : {-0.5f, 0.5f}) {
            SceneObject& lamp = SceneObject::Create("Lamp");
            // Each lamp stands over the middle of its own quad and reaches 0.4 of the quad's size.
            // For 2 m quads the right lamp covers x from 0.2 to 1.8, so it stops short of the
            // other quad, which ends at 0.
            lamp.GetTransform().SetPosition({x * c.size, 0.5f, 10 + c.size * 0.5f});
            lamp.AddComponent<Light>().range = 0.4f * c.size;
        }
        stage.Frames(1);
        engine::RenderScene scene;
        engine::DrawQueue queue;
        CullAndSort(camera, scene, queue);
        ASSERT_EQ(queue.Opaque().size(), c.entries);
        uint32_t indices = 0;
        for (const engine::QueuedMesh& queued : queue.Opaque()) {
            indices += queued.section.indexCount;
            std::vector<const engine::RenderScene::LocalLight*> lights;
            queue.LightsOn(queued, lights);
            // One joined entry carries both lamps (3 - 1 = 2), two separate entries carry one lamp
            // each (3 - 2 = 1).
            EXPECT_EQ(lights.size(), 3 - c.entries);
        }
        // Joined or not, the two quads have to be drawn whole and once: 2 × 6 indices.
        EXPECT_EQ(indices, 12u);
    }
}

TEST(DrawQueue, ARoundMeshSmallOnScreenIsDrawnAtTheCoarsestLevelWhoseOutlineStraysUnderHalfAPixel) {
    test::Stage stage;
    Camera& camera = MakeCamera("Eye");
    MakeMesh("Sphere", "Sphere", {0, 0, 10}, {1, 0, 0, 1});
    // A box has no round outline to simplify, so it keeps its own mesh at each scale and shows
    // that the choice is made per mesh.
    MakeMesh("Box", "Box", {2, 0, 10}, {1, 0, 0, 1});
    stage.Frames(1);
    engine::RenderScene scene;
    // Gathered once for all cases: the scene stays as it is, and the pixel scale is a matter of
    // the queue, which is made new for each case.
    scene.Gather();
    struct Case {
        float pixelScale;  // the sphere (0.5 m round) at 10 m: 0.05 × this pixels of radius
        const char* drawn;
    };
    // n slices stray by 1 - cos(pi / n) of the radius: 16 by 0.019, 12 by 0.034, 8 by 0.076,
    // 6 by 0.134, 4 by 0.293.
    const Case cases[] = {
        {0.0f, "Sphere"},       // no pixel scale: always the full mesh
        {1000.0f, "Sphere"},    // 50 px: 16 slices would stray by 0.96 px
        {400.0f, "Sphere 16"},  // 20 px: 0.38 px (12 slices: 0.68)
        {200.0f, "Sphere 12"},  // 10 px: 0.34 px (8 slices: 0.76)
        {100.0f, "Sphere 8"},   // 5 px: 0.38 px (6 slices: 0.67)
        {50.0f, "Sphere 6"},    // 2.5 px: 0.34 px (4 slices: 0.73)
        {20.0f, "Sphere 4"},    // 1 px: 0.29 px
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelScale);
        engine::DrawQueue queue;
        queue.SetPixelScale(c.pixelScale);
        queue.Cull(scene, camera, camera.ProjectionMatrix(4.0f / 3.0f) * camera.ViewMatrix(), Vec3(0.0f), false);
        ASSERT_EQ(queue.Opaque().size(), 2u);
        for (const engine::QueuedMesh& queued : queue.Opaque()) {
            const bool isSphere = queued.draw->filter->Owner().name == "Sphere";
            // The draw still names the object the mesh came from, while queued.mesh names the
            // level picked. Code that draws must take its geometry from the second.
            EXPECT_EQ((*queued.mesh)->name, isSphere ? c.drawn : "Box");
            // Each level has an index list of its own length. A section kept from the full mesh
            // would read past the end of a coarser one.
            EXPECT_EQ(queued.section.indexCount, (*queued.mesh)->Data().indices.size());
        }
    }
    // Each level has fewer triangles than the one before.
    const auto sphere = engine::BuiltinMesh("Sphere");
    int previous = sphere->TriangleCount();
    for (const engine::Mesh::Coarser& level : sphere->CoarserLevels()) {
        EXPECT_LT(level.mesh->TriangleCount(), previous) << level.mesh->name;
        previous = level.mesh->TriangleCount();
    }
}

TEST(DrawQueue, MeshesTooSmallToSeeAreLeftOutByTheirSizeOnScreen) {
    test::Stage stage;
    Camera& camera = MakeCamera("Eye");
    MakeMesh("Box at 100 m", "Box", {0, 0, 100}, {1, 0, 0, 1});  // 0.87 m across 100 m: 0.87 px
    MakeMesh("Box at 130 m", "Box", {0, 0, 130}, {1, 0, 0, 1});  // 0.67 px
    // Half the diagonal of a 2 m box is 1.73 m, and 1.73 / 130 × 100 = 1.33 pixels. It stands as
    // far away as the box that is left out, so size on screen decides and not distance.
    MakeMesh("Big box at 130 m", "Box", {3, 0, 130}, {1, 0, 0, 1}, true, Vec3(2.0f));
    stage.Frames(1);
    engine::RenderScene scene;
    scene.Gather();
    struct Case {
        float pixelScale;
        std::vector<std::string> kept;
    };
    // A pixel scale of 0 switches the size test off and keeps all three. At 100 the limit lies
    // somewhere between 0.67 and 0.87 pixels.
    for (const Case& c : {Case{0.0f, {"Box at 100 m", "Box at 130 m", "Big box at 130 m"}},
                          Case{100.0f, {"Box at 100 m", "Big box at 130 m"}}}) {
        SCOPED_TRACE(c.pixelScale);
        engine::DrawQueue queue;
        queue.SetPixelScale(c.pixelScale);
        queue.Cull(scene, camera, camera.ProjectionMatrix(4.0f / 3.0f) * camera.ViewMatrix(), Vec3(0.0f), false);
        std::vector<std::string> kept;
        for (const engine::QueuedMesh& queued : queue.Opaque()) kept.push_back(queued.draw->filter->Owner().name);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(DrawQueue, ASplattedPartFetchesOnlyTheLayersItShows) {
    engine::Material material;
    material.splatTextures[0] = engine::Texture::White();
    using namespace engine::shaders;
    struct Case {
        unsigned channels;
        unsigned layers;
        const char* defines;
    };
    // Bit n of the channels picks layer n: 6 is 2 + 4, so layers 1 and 2. MIXED comes with more
    // than one layer. No channel at all falls back to fetching all three, which costs more but
    // cannot lose a layer.
    for (const Case& c : {Case{1u, kMeshLayer0, "#define LAYER0\n"}, {2u, kMeshLayer1, "#define LAYER1\n"},
                          {6u, kMeshLayer1 | kMeshLayer2, "#define LAYER1\n#define LAYER2\n#define MIXED\n"},
                          {0u, kMeshLayers, "#define LAYER0\n#define LAYER1\n#define LAYER2\n#define MIXED\n"}}) {
        SCOPED_TRACE(c.channels);
        const unsigned variant = engine::MeshVariantOf(material, false, false, c.channels);
        EXPECT_EQ(variant, kMeshSplat | kMeshLit | c.layers);
        // The version line has to be the first thing in a GLSL shader, so the defines are put
        // after it.
        EXPECT_EQ(MeshVariantDefines(variant), std::string("#version 300 es\n#define SPLAT\n#define LIT\n") + c.defines);
    }
}

// ---------------------------------------------------------------------------------
// Pictures. One small offscreen window serves every image test.

struct Rgb {
    // Integers instead of bytes: a failing value is then printed as a number and not as a
    // character, and a sum of three channels can reach 765.
    int r, g, b;
    int Sum() const { return r + g + b; }
};

class RenderImage : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    // Runs once per suite, and again for the suite derived from this class below. The renderer
    // stays null when no GL context could be made, and that null is what the rest of the fixture
    // tests for.
    static void SetUpTestSuite() {
        test::OffscreenGl::Open(kWidth, kHeight);
        s_renderer = test::OffscreenGl::Renderer();
        s_whyNot = test::OffscreenGl::WhyNot();
    }
    static void TearDownTestSuite() {
        test::OffscreenGl::Close();
        s_renderer = nullptr;
    }
    // The pictures show only what each test draws: the game's UI source is set
    // aside meanwhile.
    void SetUp() override {
        // Skipping inside SetUp keeps the test body from running, but googletest still calls
        // TearDown, which therefore checks the renderer again before it touches the UI source.
        if (!s_renderer)
            GTEST_SKIP() << "\n*** NO OPENGL ES CONTEXT: the image tests did not run (" << s_whyNot << ") ***\n";
        m_uiSource = engine::Renderer::SetUiSource({});
    }
    void TearDown() override {
        if (s_renderer) engine::Renderer::SetUiSource(std::move(m_uiSource));
    }

    /// A blue sky, so what is drawn stands out.
    engine::RenderSettings& Settings() {
        // Made on first use and remembered, so a test can change the settings before Draw() and
        // Draw() finds the same ones. A test that opens another Stage sets the pointer to null
        // first, or it would get settings that belong to a different scene.
        if (!m_settings) {
            m_settings = &SceneObject::Create("Settings").AddComponent<engine::RenderSettings>();
            m_settings->sky = engine::SkyMode::SolidColor;
            m_settings->skyColor = {0, 0, 1, 1};
            m_settings->ambientColor = {0.1f, 0.1f, 0.1f, 1};
        }
        return *m_settings;
    }

    // The order matters: the settings must exist before the frame runs, the frame must run before
    // the picture is drawn, and ReadPixels fetches that picture. The assertions at the end leave
    // this function alone; the calling test goes on.
    void Draw() {
        Settings();
        stage.Frames(1);
        s_renderer->Render();
        s_renderer->ReadPixels(m_pixels, m_width, m_height);
        ASSERT_EQ(m_width, kWidth);
        ASSERT_EQ(m_height, kHeight);
    }
    Rgb Pixel(int x, int y) const {
        // Four bytes a pixel, rows from the top down. In a picture 64 wide, Pixel(2, 1) starts at
        // byte (64 + 2) × 4 = 264.
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4u;
        return {m_pixels[at], m_pixels[at + 1], m_pixels[at + 2]};
    }
    Rgb Centre() const { return Pixel(kWidth / 2, kHeight / 2); }
    struct WallLamp {
        LightType type;
        Vec3 position, angles;
        float intensity = 1.0f;
    };
    /// The brightness at the centre of a white lit quad 3 m ahead facing the eye (its
    /// normal is -Z), lit by these lamps (range 20 m, spots 60° wide) made in this order.
    int LitWallCentre(std::initializer_list<WallLamp> lamps) {
        // Builds a scene of its own on each call, so that one test can compare several sets of
        // lamps. The settings pointer is cleared because the last one belonged to another stage.
        // It is left pointing into this one, so whoever calls Settings() afterwards for a new
        // scene clears it first.
        test::Stage local;
        m_settings = nullptr;
        MakeCamera("Eye");
        MakeMesh("Wall", "Quad", {0, 0, 3}, {1, 1, 1, 1}, false, Vec3(8));
        for (const WallLamp& lamp : lamps) {
            SceneObject& object = SceneObject::Create("Lamp");
            object.GetTransform().SetPosition(lamp.position);
            object.GetTransform().SetEulerAngles(lamp.angles);
            Light& light = object.AddComponent<Light>();
            light.type = lamp.type;
            light.range = 20;
            light.spotAngle = 60;
            light.intensity = lamp.intensity;
        }
        Settings();
        local.Frames(1);
        s_renderer->Render();
        s_renderer->ReadPixels(m_pixels, m_width, m_height);
        // The sum of three channels, from 0 to 765. Ambient light alone, 0.1 of white, gives about
        // 78.
        return Centre().Sum();
    }
    // Some room is left for rounding, yet the bounds are tight enough that a mixed pixel, as at an
    // edge or under a blend, is neither red nor sky.
    static bool IsRed(Rgb p) { return p.r > 240 && p.g < 15 && p.b < 15; }
    static bool IsSky(Rgb p) { return p.r < 15 && p.g < 15 && p.b > 240; }

    static engine::Renderer* s_renderer;
    static std::string s_whyNot;

    test::Stage stage;
    std::vector<uint8_t> m_pixels;
    int m_width = 0, m_height = 0;
    engine::RenderSettings* m_settings = nullptr;
    engine::Renderer::UiSource m_uiSource;
};

engine::Renderer* RenderImage::s_renderer = nullptr;
std::string RenderImage::s_whyNot;

TEST_F(RenderImage, RedUnlitBoxInFrontFillsTheCentreAndTheCornersShowTheSky) {
    MakeCamera("Eye");
    MakeMesh("Box", "Box", {0, 0, 3}, {1, 0, 0, 1});
    Draw();
    // The front of the box is 2.5 m away, so its half metre up and down is about 8 pixels. Points
    // 2 pixels off the centre lie well inside, and the corners of the window far outside.
    for (auto [x, y] : {std::pair{32, 24}, {30, 22}, {34, 26}}) EXPECT_TRUE(IsRed(Pixel(x, y))) << x << "," << y;
    for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
        EXPECT_TRUE(IsSky(Pixel(x, y))) << x << "," << y;
    EXPECT_EQ(s_renderer->LastFrame().meshesDrawn, 1);
}

TEST_F(RenderImage, OnlyWhatTheCameraShouldSeeIsDrawn) {
    struct Case {
        const char* what;
        Vec3 position;
        Vec3 scale;
        int layer;
        uint32_t mask;
        bool rendererEnabled;
        bool visible;
    };
    const Case cases[] = {
        {"in front, +Z", {0, 0, 3}, Vec3(1), 0, ~0u, true, true},
        {"behind, -Z", {0, 0, -3}, Vec3(1), 0, ~0u, true, false},
        {"layer in the mask", {0, 0, 3}, Vec3(1), 9, 1u << 9, true, true},
        {"layer not in the mask", {0, 0, 3}, Vec3(1), 3, ~(1u << 3), true, false},
        {"renderer disabled", {0, 0, 3}, Vec3(1), 0, ~0u, false, false},
        // Back faces are culled: from inside a box only the sky shows.
        {"camera inside the box", {0, 0, 0}, Vec3(4), 0, ~0u, true, false},
        {"past the far plane", {0, 0, 1500}, Vec3(50), 0, ~0u, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new stage for each case hides the fixture's own one, so nothing from the case before
        // is left in the scene. The settings pointer has to be reset along with it.
        test::Stage local;
        m_settings = nullptr;
        MakeCamera("Eye").cullingMask = c.mask;
        SceneObject& box = MakeMesh("Box", "Box", c.position, {1, 0, 0, 1}, true, c.scale);
        box.layer = c.layer;
        box.GetComponent<MeshRenderer>()->SetEnabled(c.rendererEnabled);
        Settings();
        local.Frames(1);
        s_renderer->Render();
        s_renderer->ReadPixels(m_pixels, m_width, m_height);
        EXPECT_EQ(IsRed(Centre()), c.visible);
        if (!c.visible) {
            // Not red is not enough: the box might have been drawn black. Where it should be
            // invisible, the sky must show.
            EXPECT_TRUE(IsSky(Centre()));
        }
    }
}

TEST_F(RenderImage, AFaceTurnedToTheLightIsBrighterThanOneTurnedAway) {
    struct Case {
        const char* what;
        LightType type;
        Vec3 toward, away;          // light positions
        Vec3 towardAngles, awayAngles;  // light rotations
    };
    // The point light moves from 2 m in front of the wall to 2 m behind it. The directional light
    // and the spot stay where they are and turn by 180° instead.
    const Case cases[] = {
        {"directional", LightType::Directional, {}, {}, {0, 0, 0}, {0, 180, 0}},
        {"point", LightType::Point, {0, 0, 1}, {0, 0, 5}, {}, {}},
        {"spot", LightType::Spot, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 180, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int brightness[2] = {LitWallCentre({{c.type, c.toward, c.towardAngles}}),
                                   LitWallCentre({{c.type, c.away, c.awayAngles}})};
        EXPECT_GT(brightness[0], brightness[1] + 200);
        // Turned away, only the ambient light remains: 0.1 of white.
        EXPECT_NEAR(brightness[1], 3 * 26, 9);
    }
}

// Guards against spots and point lights reaching one surface losing or swapping their cones.
TEST_F(RenderImage, APointLightAndASpotOnOneWallAddUpAsEachAlone) {
    // The spot, made first, at the eye; the point light between it and the wall.
    const WallLamp spotToward{LightType::Spot, {0, 0, 0}, {0, 0, 0}, 0.3f};
    const WallLamp spotAway{LightType::Spot, {0, 0, 0}, {0, 180, 0}, 0.3f};
    const WallLamp point{LightType::Point, {0, 0, 1}, {}, 0.3f};
    const int none = LitWallCentre({}), spot = LitWallCentre({spotToward}), alone = LitWallCentre({point});
    EXPECT_GT(spot, none + 100);
    EXPECT_GT(alone, none + 100);
    // Each single measurement already contains the ambient light, so adding two counts it twice
    // and it is taken off once.
    EXPECT_NEAR(LitWallCentre({spotToward, point}), spot + alone - none, 12);
    EXPECT_NEAR(LitWallCentre({spotAway, point}), alone, 6);  // a spot turned away adds nothing
}

TEST_F(RenderImage, TheWeaponCameraDrawsOverACloserWorldWall) {
    // Made first: cameras draw by depth, not in hierarchy order.
    Camera& weapon = MakeCamera("WeaponCamera", {}, 1);
    // The picture of the world camera stays while its depths are wiped. The gun at 4 m stands
    // behind the wall at 2 m and would fail the depth test against it otherwise.
    weapon.clearDepthOnly = true;
    weapon.cullingMask = 1u << 9;
    Camera& world = MakeCamera("WorldCamera", {}, 0);
    // The two masks share no layer: the wall is drawn by the world camera alone, the gun by the
    // weapon camera alone.
    world.cullingMask = ~(1u << 9);
    MakeMesh("Wall", "Box", {0, 0, 2}, {0, 1, 0, 1}, true, {20, 20, 0.2f});
    MakeMesh("Gun", "Box", {0, 0, 4}, {1, 0, 0, 1}).layer = 9;
    // The render step culls the first camera's meshes ahead of the rest of the frame.
    for (const bool renderStep : {false, true}) {
        SCOPED_TRACE(renderStep ? "through the engine's render step" : "drawn at once");
        if (renderStep) {
            Settings();
            // The picture is fetched at the moment the frame is shown, since through the engine's
            // render step that may come later than the drawing.
            s_renderer->SetPresentListener([this](long) { s_renderer->ReadPixels(m_pixels, m_width, m_height); });
            s_renderer->Attach(stage.GetEngine());
            stage.Frames(1);
            // Detach shows a frame that is still pending, and the listener takes its picture then.
            // Clearing the listener first would lose it.
            s_renderer->Detach();
            s_renderer->SetPresentListener({});
        } else {
            Draw();
        }
        EXPECT_TRUE(IsRed(Centre()));
        // The wall fills the window, the gun only its middle. Green in the corner shows that the
        // second camera did not wipe the colours.
        const Rgb corner = Pixel(1, 1);
        EXPECT_GT(corner.g, 240);
        EXPECT_LT(corner.r, 15);
        EXPECT_EQ(s_renderer->LastFrame().cameras, 2);
    }
}

TEST_F(RenderImage, FogTintsAFarObjectTowardTheFogColour) {
    struct Case {
        const char* what;
        bool fog;
        float start, end;
        // Fog from 10 to 30 m leaves (30 - 20) / (30 - 10) = 0.5 of the object's colour at 20 m.
        // Fog that ends at 10 m leaves nothing.
        float clear;  // share of the object's own colour left at 20 m
        bool small;   // lit, and small enough to be lit (and fogged) at its vertices
    };
    const Case cases[] = {
        {"no fog", false, 10, 30, 1.0f, false},
        {"halfway into the fog", true, 10, 30, 0.5f, false},
        {"past the fog's end", true, 0, 10, 0.0f, false},
        {"small, halfway into the fog", true, 10, 30, 0.5f, true},
        {"small, past the fog's end", true, 0, 10, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Stage local;
        m_settings = nullptr;
        MakeCamera("Eye");
        // Lit by a white ambient alone, the small quad shows its own colour as the big unlit one does.
        MakeMesh("Far", "Quad", {0, 0, 20}, {1, 0, 0, 1}, !c.small, Vec3(c.small ? 1.0f : 40.0f));
        engine::RenderSettings& look = Settings();
        look.ambientColor = {1, 1, 1, 1};
        look.fog = c.fog;
        look.fogStart = c.start;
        look.fogEnd = c.end;
        look.fogColor = {0.5f, 0.5f, 0.5f, 1};
        local.Frames(1);
        s_renderer->Render();
        s_renderer->ReadPixels(m_pixels, m_width, m_height);
        const Rgb centre = Centre();
        // Red starts at 1 and grey at 0, and both move towards the fog's 0.5. With half the fog,
        // red is 255 × 0.75 ≈ 191 and green and blue are 255 × 0.25 ≈ 64.
        const float expectedRed = 255.0f * (0.5f + 0.5f * c.clear), expectedGrey = 255.0f * 0.5f * (1.0f - c.clear);
        EXPECT_NEAR(centre.r, expectedRed, 4);
        EXPECT_NEAR(centre.g, expectedGrey, 4);
        EXPECT_NEAR(centre.b, expectedGrey, 4);
    }
}

TEST_F(RenderImage, AScreenshotRoundTripsThroughPngTopRowFirst) {
    MakeCamera("Eye");
    // Covers the upper half of the view only.
    MakeMesh("Band", "Quad", {0, 1, 2}, {1, 0, 0, 1}, true, {20, 2, 1});
    Draw();
    const test::TempDirectory shots("fps-render-shot");
    const fs::path file = shots.Path() / "shot.png";
    ASSERT_TRUE(s_renderer->SaveScreenshot(file).Ok());
    auto loaded = engine::LoadPng(file);
    // Removed right after loading and before the assertions, as a failed one would leave the test
    // early.
    fs::remove(file);
    ASSERT_TRUE(loaded.Ok()) << loaded.ErrorText();
    EXPECT_EQ(loaded.Value().width, kWidth);
    EXPECT_EQ(loaded.Value().height, kHeight);
    // Every byte is compared, so the file must hold the frame just read, with the same first row
    // and nothing lost on the way through PNG.
    EXPECT_EQ(loaded.Value().rgba, m_pixels);
    EXPECT_TRUE(IsRed(Pixel(kWidth / 2, 2)));
    EXPECT_TRUE(IsSky(Pixel(kWidth / 2, kHeight - 3)));
    // A folder that is not there is reported, not written.
    EXPECT_FALSE(s_renderer->SaveScreenshot("/nonexistent-folder/shot.png").Ok());
}

TEST_F(RenderImage, TexturesShowTheirTopAtTheTopAndAMissingFileDrawsWhite) {
    TempAssets assets("texture");
    // 8 × 8: the upper half red, the lower half blue.
    std::vector<uint8_t> image(8 * 8 * 4, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The vector was filled with 255, so the fourth byte, the alpha, is left alone and the
            // picture is opaque.
            uint8_t* p = &image[static_cast<size_t>((y * 8 + x) * 4)];
            p[0] = y < 4 ? 255 : 0;
            p[1] = 0;
            p[2] = y < 4 ? 0 : 255;
        }
    ASSERT_TRUE(stbi_write_png((assets.Root() / "split.png").c_str(), 8, 8, 4, image.data(), 8 * 4));

    MakeCamera("Eye");
    // The quad reaches 0.6 m up and down at 1 m, where the view ends at about 0.58 m. It fills the
    // window from top to bottom, so rows near both edges show the texture and not the sky.
    SceneObject& wall = MakeMesh("Wall", "Quad", {0, 0, 1}, {1, 1, 1, 1}, true, Vec3(1.2f));
    wall.GetComponent<MeshRenderer>()->SetTexture(engine::TextureCache::LoadOrWhite(assets.Root() / "split.png"));
    Draw();
    const Rgb top = Pixel(kWidth / 2, 3), bottom = Pixel(kWidth / 2, kHeight - 4);
    EXPECT_TRUE(top.r > 200 && top.b < 50) << top.r << "," << top.b;
    EXPECT_TRUE(bottom.b > 200 && bottom.r < 50) << bottom.r << "," << bottom.b;

    wall.GetComponent<MeshRenderer>()->SetTexture(engine::TextureCache::LoadOrWhite(assets.Root() / "gone.png"));
    EXPECT_TRUE(stage.Log().Contains("gone.png: no such file; drawing white instead"));
    Draw();
    EXPECT_GT(Centre().Sum(), 3 * 250);
}

// Pixels kept after upload doubled every texture's memory; dropping them must lose nothing.
TEST_F(RenderImage, AFileTextureDropsItsPixelsOnceOnTheGpuAndReadsThemAgainWhenAsked) {
    TempAssets assets("texture-release");
    std::vector<uint8_t> image(4 * 2 * 4);
    // Alpha is 255 throughout, and the other bytes differ from their neighbours (9 × i, cut to a
    // byte, so i = 30 gives 270 - 256 = 14). Pixels in the wrong order would then not compare
    // equal.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i * 9);
    const fs::path file = assets.Root() / "small.png";
    ASSERT_TRUE(stbi_write_png(file.c_str(), 4, 2, 4, image.data(), 4 * 4));
    auto loaded = engine::TextureCache::Load(file);
    ASSERT_TRUE(loaded.Ok()) << loaded.ErrorText();
    const std::shared_ptr<const engine::Texture> fromFile = loaded.Value();
    // The same pixels with no file behind them. They could not be read again, so this texture
    // serves as the counterpart that has to keep them.
    const auto fromPixels = std::make_shared<const engine::Texture>(4, 2, image);

    // Both quads stand in view, because a texture has to be drawn before it is uploaded and can
    // let go of its pixels.
    MakeCamera("Eye");
    MakeMesh("A", "Quad", {-0.5f, 0, 1}, {1, 1, 1, 1}, true).GetComponent<MeshRenderer>()->SetTexture(fromFile);
    MakeMesh("B", "Quad", {0.5f, 0, 1}, {1, 1, 1, 1}, true).GetComponent<MeshRenderer>()->SetTexture(fromPixels);
    Draw();
    EXPECT_FALSE(fromFile->HoldsPixels());
    EXPECT_TRUE(fromPixels->HoldsPixels()) << "pixels with no file behind them stay";
    EXPECT_EQ(fromFile->Pixels(), image);
    EXPECT_TRUE(fromFile->HoldsPixels());

    // Dropped again, with the file now another picture: white of the texture's own size.
    const std::vector<uint8_t> other(3 * 3 * 4, 7);
    // The file is now 3 × 3 while the texture has been known as 4 × 2. Handing out the new picture
    // would give callers 36 bytes where the size promises 32.
    ASSERT_TRUE(stbi_write_png(file.c_str(), 3, 3, 4, other.data(), 3 * 4));
    fromFile->ReleasePixels();
    EXPECT_EQ(fromFile->Pixels(), std::vector<uint8_t>(image.size(), 255));
    EXPECT_TRUE(stage.Log().Contains("no longer 4x2; its pixels read as white"));
}

TEST_F(RenderImage, AMeshWithASourceDropsItsDataOnceOnTheGpuAndIsDrawnTheSameAfter) {
    MakeCamera("Eye");
    SceneObject& box = MakeMesh("Box", "Box", {0, 0, 3}, {1, 0, 0, 1});
    const MeshData data = engine::BuiltinMesh("Box")->Data();
    // Held as a mesh that can still be changed, so that the source can be set on it. The filter
    // takes it as a shared mesh afterwards.
    auto sourced = std::make_shared<engine::Mesh>(engine::Mesh::FromData(data).Value());
    // The data is captured by value, since the source may be called at any later read and must not
    // depend on other locals being alive.
    sourced->SetSource([data] { return data; });
    box.GetComponent<MeshFilter>()->SetSharedMesh(sourced);
    SceneObject& other = MakeMesh("Other", "Sphere", {2, 0, 3}, {1, 0, 0, 1});
    Draw();
    EXPECT_TRUE(IsRed(Centre()));
    EXPECT_FALSE(sourced->HoldsData());
    EXPECT_TRUE(other.GetComponent<MeshFilter>()->SharedMesh()->HoldsData()) << "a mesh with no source keeps its data";
    // Drawn again from the GPU copy alone; reading the data does not upload it again.
    Draw();
    EXPECT_TRUE(IsRed(Centre()));
    EXPECT_FALSE(sourced->HoldsData());
    EXPECT_EQ(sourced->Data().positions, data.positions);
    Draw();
    EXPECT_TRUE(IsRed(Centre()));
    // The data is dropped when it is uploaded. Still holding it after another draw therefore means
    // that the draw did not upload again, although the data had been read in between.
    EXPECT_TRUE(sourced->HoldsData());
}

// UI sprites kept their decoded pixels after upload: megabytes held at the menu for nothing.
TEST_F(RenderImage, AUiSpriteFromAFileDropsItsPixelsOnceDrawnAndIsDrawnRightFromThemAgain) {
    TempAssets assets("ui-sprite-release");
    // Two texels of 4 bytes, filled with 255. Clearing bytes 1 and 2 leaves red on the left,
    // clearing bytes 4 and 6 leaves green on the right, and both alphas stay at 255.
    std::vector<uint8_t> image(2 * 1 * 4, 255);
    image[1] = image[2] = 0;  // left texel red
    image[4] = image[6] = 0;  // right texel green
    ASSERT_TRUE(stbi_write_png((assets.Root() / "duo.png").c_str(), 2, 1, 4, image.data(), 2 * 4));
    engine::UiAssets ui(assets.Root());
    const std::shared_ptr<const engine::UiTexture> sprite = ui.GetSprite("duo.png", SceneObject::Create("Icon"));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->width, 2);
    EXPECT_EQ(sprite->height, 1);

    engine::UiDrawList list;
    list.width = kWidth;
    list.height = kHeight;
    engine::UiQuad quad = WindowQuad({0, 0}, {32, 8});
    quad.texture = sprite;
    list.quads.push_back(quad);
    // The source refers to the local list, so it is good only as long as this test body runs.
    // TearDown puts the former source back, and nothing is drawn in between.
    engine::Renderer::SetUiSource([&](int, int) { return &list; });
    MakeCamera("Eye");
    // The first draw uploads the file's picture; the second, a copy at another address
    // made while the pixels were dropped, must decode them again to upload them.
    for (const bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "a copy uploaded after the drop" : "the sprite itself");
        if (copied) list.quads[0].texture = std::make_shared<const engine::UiTexture>(*sprite);
        Draw();
        EXPECT_FALSE(list.quads[0].texture->rgba.Holds());
        EXPECT_TRUE(IsRed(Pixel(2, 4)));
        // The quad is 32 pixels wide with its seam at 16. Pixels 2 and 29 lie far from it on
        // either side.
        const Rgb right = Pixel(29, 4);
        EXPECT_TRUE(right.g > 240 && right.r < 15 && right.b < 15) << right.r << "," << right.g << "," << right.b;
    }
    EXPECT_EQ(sprite->rgba.Get(), image);
}

namespace {

/// A 4 × 4 texture of one colour, held in memory (no file behind it).
std::shared_ptr<const engine::Texture> SolidTexture(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba(4 * 4 * 4);
    // One texel per step of 4 bytes, with an alpha of 255 so that the colour covers whatever is
    // behind it.
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = 255;
    return std::make_shared<const engine::Texture>(4, 4, std::move(rgba));
}

}  // namespace

// Regression: a texture first uploaded during a pass was left bound on the unit of the
// main textures, so draws whose own texture the renderer took as still bound sampled it.
TEST_F(RenderImage, ATextureUploadedMidFrameLeavesWhatOtherDrawsSampleAlone) {
    MakeCamera("Eye");
    const auto red = SolidTexture(255, 0, 0);
    // Two meshes, so two draws whatever their order: a quad left, a box right.
    std::vector<MeshRenderer*> drawn;
    for (auto [mesh, x] : {std::pair{"Quad", -0.6f}, {"Box", 0.6f}}) {
        drawn.push_back(MakeMesh(mesh, mesh, {x, 0, 2.5f}, {1, 1, 1, 1}).GetComponent<MeshRenderer>());
        drawn.back()->SetTexture(red);
    }
    Draw();
    // 0.6 m to the side at 2.5 m is about 10 pixels from the centre.
    const int left = kWidth / 2 - 10, right = kWidth / 2 + 10;
    ASSERT_TRUE(IsRed(Pixel(left, kHeight / 2)) && IsRed(Pixel(right, kHeight / 2)));

    // A mid grey detail map leaves the colour as it is (times 2 × 0.5); it is uploaded
    // between the binding of the red texture and the draws that sample it.
    const auto grey = SolidTexture(128, 128, 128);
    // The two draws come in an order the test does not control, so both renderers get the detail
    // texture and both pixels are checked. Whichever draw is affected by the upload would come out
    // grey instead of red.
    for (MeshRenderer* renderer : drawn) renderer->SetDetailTexture(grey);
    Draw();
    for (int x : {left, right}) {
        const Rgb p = Pixel(x, kHeight / 2);
        EXPECT_TRUE(IsRed(p)) << x << ": " << p.r << "," << p.g << "," << p.b;
    }
}

TEST_F(RenderImage, SplattedPartsShowTheirOwnLayersAndMixWhereTheyBlend) {
    // The camera hangs 4 m above the middle of the quads, which run from z = 10 to 12. A metre on
    // the ground is about 10 pixels there, so 14 pixels to the side is 1.35 m and falls within the
    // outer quads, which begin at 1 m.
    Camera& camera = MakeCamera("Eye", {0, 4, 11});
    camera.GetTransform().SetRotation(engine::FromEuler({90, 0, 0}));  // looking straight down
    SceneObject& ground = SceneObject::Create("Ground");
    // Left a red-layer part, middle a half red, half green part, right a blue-layer part.
    ground.AddComponent<MeshFilter>().SetSharedMesh(
        GroundQuads({{-3, {1, 0, 0, 1}}, {-1, {0.5f, 0.5f, 0, 1}}, {1, {0, 0, 1, 1}}}));
    auto material = std::make_shared<engine::Material>();
    material->splatTextures = {SolidTexture(255, 0, 0), SolidTexture(0, 255, 0), SolidTexture(0, 0, 255)};
    material->unlit = true;
    ground.AddComponent<MeshRenderer>().SetSharedMaterial(material);
    Draw();
    const Rgb left = Pixel(kWidth / 2 - 14, kHeight / 2), middle = Centre(), right = Pixel(kWidth / 2 + 14, kHeight / 2);
    EXPECT_TRUE(IsRed(left)) << left.r << "," << left.g << "," << left.b;
    // Half of each layer gives about 128 in red and in green, with nothing from the blue layer.
    EXPECT_TRUE(middle.r > 110 && middle.r < 145 && middle.g > 110 && middle.g < 145 && middle.b < 15)
        << middle.r << "," << middle.g << "," << middle.b;
    EXPECT_TRUE(right.b > 240 && right.r < 15 && right.g < 15) << right.r << "," << right.g << "," << right.b;
}

TEST_F(RenderImage, CopiesOfOneMeshAreDrawnInOneCallEachInItsPlace) {
    MakeCamera("Eye");
    // One material object for all three, so there is no reason to draw them apart, and the boxes
    // differ in place and height only. Each height must come from the copy's own transform.
    auto red = std::make_shared<engine::Material>();
    red->color = {1, 0, 0, 1};
    red->unlit = true;
    // Three boxes 2 m apart, 0.4, 0.8 and 1.2 m tall, their fronts 3.5 m away.
    auto tall = [](int copy) { return 0.8f + 0.4f * static_cast<float>(copy); };
    for (int copy = -1; copy <= 1; ++copy) {
        SceneObject& box = SceneObject::Create("Box");
        box.GetTransform().SetPosition({2.0f * static_cast<float>(copy), 0, 4});
        box.GetTransform().SetLocalScale({1.2f, tall(copy), 1.0f});
        box.AddComponent<MeshFilter>().SetSharedMesh(engine::BuiltinMesh("Box"));
        box.AddComponent<MeshRenderer>().SetSharedMaterial(red);
    }
    Draw();
    EXPECT_EQ(s_renderer->LastFrame().meshesDrawn, 3);
    EXPECT_EQ(s_renderer->LastFrame().drawCalls, 1);
    // The window's 24 pixels above the centre cover tan 30° × 3.5 m ≈ 2.02 m, so a metre is about
    // 11.9 pixels. The boxes are centred at x = 8, 32 and 56, and their tops lie 2.4, 4.8 and 7.1
    // pixels above the middle row.
    const float pixelsPerMetre = (kHeight / 2.0f) / (std::tan(glm::radians(30.0f)) * 3.5f);
    for (int copy = -1; copy <= 1; ++copy) {
        SCOPED_TRACE(copy);
        const int x = kWidth / 2 + static_cast<int>(std::lround(2.0f * static_cast<float>(copy) * pixelsPerMetre));
        const float top = tall(copy) * 0.5f * pixelsPerMetre;
        EXPECT_TRUE(IsRed(Pixel(x, kHeight / 2)));
        // The samples keep 1.5 pixels inside the edge and 2 outside it, so rounding to whole
        // pixels cannot put one on the wrong side.
        EXPECT_TRUE(IsRed(Pixel(x, kHeight / 2 - static_cast<int>(top - 1.5f))));
        EXPECT_TRUE(IsSky(Pixel(x, kHeight / 2 - static_cast<int>(top + 2.0f))));
    }
}

TEST_F(RenderImage, LitCopiesInOneCallLookAsTheyDoDrawnOneByOne) {
    Camera& camera = MakeCamera("Eye", {0, 2, 0});
    camera.GetTransform().SetRotation(engine::FromEuler({20, 0, 0}));
    SceneObject& sun = SceneObject::Create("Sun");
    sun.GetTransform().SetRotation(engine::FromEuler({50, 30, 0}));
    Light& sunLight = sun.AddComponent<Light>();
    sunLight.type = LightType::Directional;
    sunLight.intensity = 0.5f;
    // Eight boxes of four colours, turned every way; two lamps each reach some of them.
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (int i = 0; i < 8; ++i) {
        auto material = std::make_shared<engine::Material>();
        // The colour goes by i modulo 4 but each box has its own material, so the boxes can be
        // joined only by comparing what the materials hold.
        material->color = {0.3f + 0.2f * static_cast<float>(i % 4), 0.9f - 0.2f * static_cast<float>(i % 4), 0.5f, 1};
        materials.push_back(material);
        SceneObject& box = SceneObject::Create("Box");
        box.GetTransform().SetPosition({-3.5f + static_cast<float>(i), 0, 6.0f + static_cast<float>(i % 3)});
        box.GetTransform().SetRotation(engine::FromEuler({15.0f * static_cast<float>(i), 40.0f * static_cast<float>(i), 0}));
        box.GetTransform().SetLocalScale({0.8f, 0.5f + 0.1f * static_cast<float>(i), 0.8f});
        box.AddComponent<MeshFilter>().SetSharedMesh(engine::BuiltinMesh("Box"));
        box.AddComponent<MeshRenderer>().SetSharedMaterial(material);
    }
    for (const Vec3 at : {Vec3(-2, 1, 5), Vec3(2, 1.5f, 7)}) {
        SceneObject& lamp = SceneObject::Create("Lamp");
        lamp.GetTransform().SetPosition(at);
        Light& light = lamp.AddComponent<Light>();
        light.range = 3;
        light.intensity = 2;
        light.color = {1, 0.8f, 0.4f, 1};
    }
    Draw();
    // A copy, because the next Draw() overwrites the fixture's pixels.
    const std::vector<uint8_t> together = m_pixels;
    const int togetherCalls = s_renderer->LastFrame().drawCalls;
    // Texture offsets (unused without a texture) that differ keep every box to its own call.
    for (size_t i = 0; i < materials.size(); ++i) materials[i]->textureOffset = {0.1f * static_cast<float>(i), 0};
    Draw();
    EXPECT_LE(togetherCalls, 4);  // by the lamps that reach them: none, one, the other, both
    EXPECT_EQ(s_renderer->LastFrame().drawCalls, 8);
    int differing = 0, lit = 0;
    for (size_t i = 0; i < together.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(together[i + c] - m_pixels[i + c]) > 2) {
                ++differing;
                break;
            }
        if (!IsSky({m_pixels[i], m_pixels[i + 1], m_pixels[i + 2]})) ++lit;
    }
    EXPECT_EQ(differing, 0);
    // Two empty pictures would be equal as well. At least a twentieth of the 3072 pixels, 153 of
    // them, must show something other than the sky.
    EXPECT_GT(lit, kWidth * kHeight / 20);  // the boxes are in the picture
}

TEST_F(RenderImage, ParticlesFaceTheCameraInBothBlendModes) {
    struct Case {
        const char* what;
        bool additive;
        Vec3 position;
        bool seen;
    };
    const Case cases[] = {
        {"alpha in front", false, {0, 0, 4}, true},
        {"additive in front", true, {0, 0, 4}, true},
        {"behind the camera", true, {0, 0, -4}, false},
        // In front of the camera's plane but far to the side: the whole system is skipped.
        {"beside the view", false, {30, 0, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Stage local;
        m_settings = nullptr;
        MakeCamera("Eye");
        SceneObject& emitter = SceneObject::Create("Sparks");
        emitter.GetTransform().SetPosition(c.position);
        // Turned so that a flat quad facing the object's own axes would be edge-on.
        emitter.GetTransform().SetEulerAngles({0, 90, 0});
        auto& system = emitter.AddComponent<engine::ParticleSystem>();
        // Nothing is emitted by itself. With no radius and no speed, the one particle from Emit(1)
        // sits right at the emitter, and its 10 s of life outlast the test, so its place and
        // number are known.
        system.playOnCreate = false;
        system.shape = engine::ParticleShape::Sphere;
        system.shapeRadius = 0;
        system.startSpeed = 0;
        system.startSize = 2;
        system.startLifetime = 10;
        system.startColor = {0, 1, 0, 1};
        // The alpha case has no ParticleRenderer at all, so it also shows that a system without
        // one is drawn, and blended over the background.
        if (c.additive) emitter.AddComponent<engine::ParticleRenderer>().blend = engine::ParticleBlend::Additive;
        Settings();
        local.Frames(1);
        // Emitted after the frame has run and drawn at once, so no update comes between making the
        // particle and looking at it.
        system.Emit(1);
        s_renderer->Render();
        s_renderer->ReadPixels(m_pixels, m_width, m_height);
        const Rgb centre = Centre();
        EXPECT_EQ(centre.g > 200, c.seen) << centre.g;
        EXPECT_EQ(s_renderer->LastFrame().particlesDrawn, c.seen ? 1 : 0);
        if (c.seen) {
            // Added onto the blue sky, or blended over it.
            if (c.additive) {
                // Green added to the blue sky leaves the blue at full strength. Blended over it,
                // an opaque green replaces it.
                EXPECT_GT(centre.b, 240);
            } else {
                EXPECT_LT(centre.b, 30);
            }
        }
    }
}

TEST_F(RenderImage, ParticleSystemsDrawnAlikeShareOneCallEachInItsPlace) {
    MakeCamera("Eye");
    // Left and middle blended alike, right added: two calls, three particles in place.
    auto emitter = [](float x, bool additive) {
        SceneObject& object = SceneObject::Create("Sparks");
        object.GetTransform().SetPosition({x, 0, 6});
        auto& system = object.AddComponent<engine::ParticleSystem>();
        system.playOnCreate = false;
        system.shapeRadius = 0;
        system.startSpeed = 0;
        system.startSize = 1;
        system.startLifetime = 10;
        system.startColor = {0, 1, 0, 1};
        if (additive) object.AddComponent<engine::ParticleRenderer>().blend = engine::ParticleBlend::Additive;
        return &system;
    };
    std::vector<engine::ParticleSystem*> systems = {emitter(-2.5f, false), emitter(0, false), emitter(2.5f, true)};
    Settings();
    stage.Frames(1);
    for (engine::ParticleSystem* system : systems) system->Emit(1);
    s_renderer->Render();
    s_renderer->ReadPixels(m_pixels, m_width, m_height);
    EXPECT_EQ(s_renderer->LastFrame().particlesDrawn, 3);
    EXPECT_EQ(s_renderer->LastFrame().drawCalls, 2);
    // 24 pixels for tan 30° × 6 m ≈ 3.46 m make 6.9 pixels a metre, so 2.5 m is 17 pixels from the
    // centre.
    const float pixelsPerMetre = (kHeight / 2.0f) / (std::tan(glm::radians(30.0f)) * 6.0f);
    for (const float x : {-2.5f, 0.0f, 2.5f}) {
        SCOPED_TRACE(x);
        const Rgb at = Pixel(kWidth / 2 + static_cast<int>(std::lround(x * pixelsPerMetre)), kHeight / 2);
        EXPECT_GT(at.g, 200);
        // Added onto the blue sky on the right, blended over it elsewhere.
        EXPECT_EQ(at.b > 240, x > 0.0f) << at.b;
    }
    // Halfway between the middle and the right particle, 9 pixels from the centre. Each reaches
    // about 3.5 pixels from its own middle, so sky here shows that they were not smeared or
    // stretched within a shared call.
    EXPECT_TRUE(IsSky(Pixel(kWidth / 2 + static_cast<int>(std::lround(1.25f * pixelsPerMetre)), kHeight / 2)));
}

TEST_F(RenderImage, TheUiListIsDrawnLastInWindowPixelsFromTheTopLeft) {
    MakeCamera("Eye");
    // The box is 8 m a side with its front 1 m away, so it fills the window and any pixel without
    // UI on it is red.
    MakeMesh("Box", "Box", {0, 0, 5}, {1, 0, 0, 1}, true, Vec3(8));
    auto glyphs = std::make_shared<engine::UiTexture>();
    glyphs->width = 2;
    glyphs->height = 1;
    glyphs->coverage = {0, 255};  // left texel clear, right texel covered (one byte a texel, as atlases are)
    engine::UiDrawList list;
    list.width = kWidth;
    list.height = kHeight;
    list.quads.push_back(WindowQuad({0, 0}, {16, 12}, {0, 1, 0, 1}));
    engine::UiQuad text = WindowQuad({0, 36}, {64, 48});
    text.texture = glyphs;
    // The texture holds one coverage byte a texel and no colour. The colour comes from the quad,
    // which is white here.
    text.alphaOnly = true;
    list.quads.push_back(text);
    int asked[2] = {0, 0};
    engine::Renderer::SetUiSource([&](int width, int height) {
        asked[0] = width;
        asked[1] = height;
        return &list;
    });
    Draw();
    EXPECT_EQ(asked[0], kWidth);
    EXPECT_EQ(asked[1], kHeight);
    const Rgb topLeft = Pixel(2, 2);
    EXPECT_TRUE(topLeft.g > 240 && topLeft.r < 15) << topLeft.r << "," << topLeft.g;
    EXPECT_TRUE(IsRed(Pixel(20, 2)));  // the box, beside the UI quad
    // Coverage only: white where the atlas is covered, the box where it is clear.
    EXPECT_TRUE(IsRed(Pixel(2, 44)));
    // The two texels are stretched over 64 pixels, so pixel 60 lies close to the covered end and
    // pixel 2 close to the clear one.
    EXPECT_GT(Pixel(60, 44).Sum(), 3 * 240);
    EXPECT_EQ(s_renderer->LastFrame().uiQuads, 2);
}

TEST_F(RenderImage, GlErrorsAreLoggedWithWhereTheyWereNoticed) {
    MakeCamera("Eye");
    // GL keeps an error until somebody asks for it. This one is raised before the frame, so the
    // renderer has to look for errors before its own first call to blame the right code.
    glEnable(0x1234);  // not a capability
    Draw();
    EXPECT_TRUE(stage.Log().Contains("GL error GL_INVALID_ENUM (0x0500) in code run before the frame"));
    // Emptied so that the second frame is judged alone: the error has been taken, and the
    // renderer's own calls must raise none.
    stage.Log().Clear();
    Draw();
    EXPECT_FALSE(stage.Log().Contains("GL error"));
}

TEST_F(RenderImage, BlendedMaterialsMixWithWhatIsBehind) {
    MakeCamera("Eye");
    MakeMesh("Back", "Quad", {0, 0, 5}, {0, 1, 0, 1}, true, Vec3(20));
    MakeMesh("Glass", "Quad", {0, 0, 2}, {1, 0, 0, 0.5f}, true, Vec3(20));
    Draw();
    const Rgb centre = Centre();
    // Half the red glass and half the green behind it: 0.5 × 255 ≈ 128 each. Drawn in the other
    // order, the nearer glass could hide the green.
    EXPECT_NEAR(centre.r, 128, 4);
    EXPECT_NEAR(centre.g, 128, 4);
}

}  // namespace

namespace {

TEST_F(RenderImage, TextOfTheUiDrawsGlyphPixelsInsideItsRectangleOnly) {
    MakeCamera("Eye");
    engine::Renderer::SetUiSource(m_uiSource);  // the real UI this time
    SceneObject& canvasObject = SceneObject::Create("Canvas");
    engine::Canvas& canvas = canvasObject.AddComponent<engine::Canvas>();
    // With a constant pixel size a UI unit is a window pixel, which is what makes the rectangle's
    // bounds below exact.
    canvas.scaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    SceneObject& label = SceneObject::Create("Label", &canvasObject);
    engine::RectTransform& rect = label.AddComponent<engine::RectTransform>();
    rect.sizeDelta = {40, 20};  // centred: pixels x 12..52, y 14..34
    engine::Text& text = label.AddComponent<engine::Text>();
    text.text = "HI";
    text.fontSize = 18;
    text.alignment = engine::TextAnchor::MiddleCenter;
    Draw();
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb p = Pixel(x, y);
            // The glyphs are white and the sky is pure blue, so red and green tell them apart.
            // Faint pixels at a glyph's edge are left out by the threshold.
            if (p.r < 128 || p.g < 128) continue;  // not a white glyph pixel over the blue sky
            (x >= 12 && x < 52 && y >= 14 && y < 34 ? inside : outside) += 1;
        }
    // Without this the test would also pass if no text were drawn.
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
}

}  // namespace

TEST_F(RenderImage, WorldTilingKeepsOneTexelSizeOnWallsOfDifferentSizes) {
    // A horizontal ramp: brightness rises with u, so its slope on screen is the texel size.
    std::vector<uint8_t> ramp(256 * 4, 255);
    for (int x = 0; x < 256; ++x) ramp[static_cast<size_t>(x) * 4] = ramp[static_cast<size_t>(x) * 4 + 1] =
        ramp[static_cast<size_t>(x) * 4 + 2] = static_cast<uint8_t>(x);
    const engine::TextureRef texture(std::make_shared<engine::Texture>(256, 1, std::move(ramp), "ramp"));

    // Slope of brightness per pixel across each wall's run on the middle row.
    auto slopes = [&]() {
        std::vector<double> found;
        int start = -1;
        // Goes one step past the last column, so that a wall that touches the right edge is closed
        // and counted too.
        for (int x = 0; x <= kWidth; ++x) {
            const bool wall = x < kWidth && !IsSky(Pixel(x, kHeight / 2));
            if (wall && start < 0) start = x;
            if (!wall && start >= 0) {
                // Two pixels are cut off at each end, where the edge may be mixed with the sky. A
                // wall over columns 10 to 29 ends at x = 30 and is measured from 12 to 27.
                const int from = start + 2, to = x - 3;
                if (to > from) found.push_back(double(Pixel(to, kHeight / 2).r - Pixel(from, kHeight / 2).r) / (to - from));
                start = -1;
            }
        }
        return found;
    };

    struct Case {
        const char* what;
        float worldTileSize;
        bool sameTexelSize;
    };
    MakeCamera("Eye");
    for (const Case& c : {Case{"mesh coordinates stretch", 0.0f, false}, Case{"world tiling", 4.0f, true}}) {
        SCOPED_TRACE(c.what);
        std::vector<SceneObject*> walls;
        // The walls are 1.6 and 0.8 m wide with 0.4 m of sky between them, and the wide one, on
        // the left, is found first. Stretched over each wall, the ramp rises twice as fast on the
        // narrow one, hence a ratio of 2. With world tiles of 4 m both rise alike.
        for (auto [x, width] : {std::pair{-1.0f, 1.6f}, {0.6f, 0.8f}}) {
            SceneObject& wall = MakeMesh("Wall", "Quad", {x, 0, 2.5f}, {1, 1, 1, 1}, true, Vec3(width, 1.5f, 1));
            MeshRenderer& renderer = *wall.GetComponent<MeshRenderer>();
            renderer.SetTexture(texture);
            renderer.SetWorldTileSize(c.worldTileSize);
            walls.push_back(&wall);
        }
        Draw();
        const std::vector<double> found = slopes();
        ASSERT_EQ(found.size(), 2u);
        ASSERT_GT(found[0], 0.0);
        const double ratio = found[1] / found[0];
        if (c.sameTexelSize)
            EXPECT_NEAR(ratio, 1.0, 0.15);
        else
            EXPECT_NEAR(ratio, 2.0, 0.3);
        // The walls are taken away so that the next case again finds exactly two runs on the
        // middle row.
        for (SceneObject* wall : walls) engine::Destroy(*wall);
    }
}

TEST_F(RenderImage, TheSkyShowsTheSunWhereTheLightComesFromAndMeltsIntoTheFog) {
    MakeCamera("Eye");
    engine::RenderSettings& settings = Settings();
    settings.sky = engine::SkyMode::Gradient;
    // All three colours of the gradient are the same blue, so whatever differs from it must be the
    // sun or, later, the fog.
    settings.skyTopColor = {0, 0, 1, 1};
    settings.skyHorizonColor = {0, 0, 1, 1};
    settings.skyBottomColor = {0, 0, 1, 1};
    settings.sunSize = 4.0f;
    SceneObject& sun = SceneObject::Create("Sun");
    Light& light = sun.AddComponent<Light>();
    light.type = LightType::Directional;
    light.color = {1, 0.8f, 0.4f, 1};
    // Travelling towards the camera, so the camera looks into the sun; a little high.
    sun.GetTransform().SetEulerAngles({6, 180, 0});
    Draw();
    // Six degrees up is tan 6° / tan 30° × 24 ≈ 4.4 pixels above the centre, so a pixel 3 rows up
    // looks into the disc. The one near the lower edge looks far below it.
    const Rgb sunPixel = Pixel(kWidth / 2, kHeight / 2 - 3), below = Pixel(kWidth / 2, kHeight - 2);
    EXPECT_GT(sunPixel.r, 240);
    EXPECT_GT(sunPixel.g, 200);
    EXPECT_TRUE(IsSky(below)) << below.r << "," << below.g << "," << below.b;
    EXPECT_TRUE(IsSky(Pixel(2, 2)));

    settings.fog = true;
    settings.fogColor = {0, 1, 0, 1};
    settings.sunSize = 0.0f;
    Draw();
    // The middle row looks at the horizon, where the fog's green has to take over. The top row
    // looks up and must keep the colour of the sky.
    const Rgb horizon = Pixel(2, kHeight / 2), top = Pixel(2, 0);
    EXPECT_GT(horizon.g, 200);
    EXPECT_LT(horizon.b, 60);
    EXPECT_TRUE(IsSky(top)) << top.r << "," << top.g << "," << top.b;
    EXPECT_LT(Pixel(kWidth / 2, kHeight / 2 - 3).r, 15);  // no disc at size 0
}

TEST_F(RenderImage, ABlobShadowDarkensTheGroundUnderAnObjectAndFadesWithHeight) {
    Camera& eye = MakeCamera("Eye", {0, 6, 0});
    eye.GetTransform().SetEulerAngles({90, 0, 0});  // looking straight down
    // The box is 1 m high with its centre at -0.5, so the ground's surface lies at y = 0 and the
    // prop's height is its distance from it.
    SceneObject& ground = MakeMesh("Ground", "Box", {0, -0.5f, 0}, {0.8f, 0.8f, 0.8f, 1}, true, Vec3(20, 1, 20));
    ground.AddComponent<engine::BoxCollider>();
    // The prop has no mesh, so all the darkening in the picture comes from the shadow and nothing
    // hides it from the camera above.
    SceneObject& prop = stage.Create("Prop");
    auto& shadow = prop.AddComponent<engine::BlobShadow>();
    shadow.radius = 1.5f;
    shadow.maxHeight = 3.0f;

    struct Case {
        float height;
        bool darkened;
    };
    // Heights 0 and 1 lie within the shadow's limit of 3 m, 3.5 beyond it. There the centre must
    // equal the bare floor exactly, not just nearly.
    for (const Case c : {Case{0.0f, true}, {1.0f, true}, {3.5f, false}}) {
        SCOPED_TRACE(c.height);
        prop.GetTransform().SetPosition({0, c.height, 0});
        stage.Frames(1);
        Draw();
        const int centre = Centre().Sum(), edge = Pixel(2, kHeight / 2).Sum();
        // The floor is unlit at 0.8 of white: 3 × 204 = 612, safely above the bound of 570.
        EXPECT_GT(edge, 3 * 190);  // the bare floor
        if (c.darkened)
            EXPECT_LT(centre, edge - 150);
        else
            EXPECT_EQ(centre, edge);
    }
}

TEST_F(RenderImage, ASurfaceBeyondItsDrawDistanceIsNotDrawn) {
    MakeCamera("Eye");
    SceneObject& box = MakeMesh("Box", "Box", {0, 0, 6}, {1, 0, 0, 1});
    // The box stands at 6 m: a limit of 8 keeps it and one of 4 drops it. A distance of 0 means no
    // limit, not that nothing is drawn.
    for (auto [distance, drawn] : {std::pair{0.0f, true}, {8.0f, true}, {4.0f, false}}) {
        SCOPED_TRACE(distance);
        box.GetComponent<MeshRenderer>()->SetDrawDistance(distance);
        Draw();
        EXPECT_EQ(IsRed(Centre()), drawn);
    }
}

namespace {

TEST_F(RenderImage, AScaledWorldFillsTheWindowUnderAFullSizeUi) {
    MakeCamera("Eye");
    MakeMesh("Box", "Box", {0, 0, 3}, {1, 0, 0, 1});
    engine::UiDrawList list;
    list.width = kWidth;
    list.height = kHeight;
    // An odd width on purpose. At half scale a pixel of the world covers two of the window, so an
    // edge at 15 can be sharp only if the UI is drawn at full size.
    list.quads.push_back(WindowQuad({0, 0}, {15, 12}, {0, 1, 0, 1}));
    engine::Renderer::SetUiSource([&](int, int) { return &list; });
    s_renderer->SetRenderScale(0.5f);
    Draw();
    // Set back right after drawing, before the checks, because the renderer is shared by the whole
    // suite.
    s_renderer->SetRenderScale(1.0f);
    EXPECT_TRUE(IsRed(Centre()));
    for (auto [x, y] : {std::pair{kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
        EXPECT_TRUE(IsSky(Pixel(x, y))) << x << "," << y;
    // The UI's edge falls between two window pixels, not between two world pixels.
    const Rgb inside = Pixel(14, 2), outside = Pixel(15, 2);
    EXPECT_TRUE(inside.g > 240 && inside.r < 15 && inside.b < 15) << inside.g;
    EXPECT_TRUE(IsSky(outside)) << outside.r << "," << outside.g << "," << outside.b;
}

// Regression guard: a scale chosen on the options screen must show while nothing in
// the picture moves (the still-frame skip would keep the old one).
TEST_F(RenderImage, ARenderScaleChangedThroughTheDisplayRedrawsAStillPicture) {
    MakeCamera("Eye");
    MakeMesh("Box", "Box", {0, 0, 3}, {1, 0, 0, 1});
    Settings();
    s_renderer->Attach(stage.GetEngine());
    // The first of these frames draws the picture, and the others give it time to settle, so that
    // the count taken next stands for a scene at rest.
    stage.Frames(3);
    const long drawn = s_renderer->Redraws().DrawnFrames();
    stage.Frames(2);
    EXPECT_EQ(s_renderer->Redraws().DrawnFrames(), drawn) << "the picture stands still";
    engine::Display::SetRenderScale(0.5f);
    EXPECT_EQ(s_renderer->RenderScale(), 0.5f);
    stage.Frames(2);
    // Of two frames after the change just one is drawn: the new scale counts as a change once, and
    // then the picture is still again.
    EXPECT_EQ(s_renderer->Redraws().DrawnFrames(), drawn + 1) << "drawn once at the new scale";
    engine::Display::SetRenderScale(1.0f);
    s_renderer->Detach();
}

// A box in front of the camera that takes colours[i] before the i-th frame, so each
// frame's picture tells which frame it is.
class PresentedFrames : public RenderImage {
protected:
    static constexpr Color kColours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}};
    static constexpr int kColourCount = static_cast<int>(std::size(kColours));

    void SetUp() override {
        RenderImage::SetUp();
        // A skip in the base class returns from its own SetUp only, so it has to be checked here.
        // Going on without a context would use a null renderer.
        if (IsSkipped()) return;
        // The way of presenting is a setting of the shared renderer. The value found here is put
        // back by TearDown for the tests that follow.
        m_defaultLater = s_renderer->PresentsNextFrame();
        MakeCamera("Eye");
        m_box = MakeMesh("Box", "Box", {0, 0, 2}, kColours[0], true, Vec3(2.0f)).GetComponent<MeshRenderer>();
        Settings();
    }
    void TearDown() override {
        if (s_renderer) {
            // Detached before the listener is removed, so a frame still pending after a test that
            // ended early is shown while the listener is in place, and nothing is carried over to
            // the next test.
            s_renderer->Detach();
            s_renderer->SetPresentListener({});
            s_renderer->SetPresentNextFrame(m_defaultLater);
        }
        RenderImage::TearDown();
    }
    // A new colour is what makes the engine draw: with the scene unchanged, the frame would be
    // skipped as a still picture.
    void DrawColour(int i) {
        m_box->SetColor(kColours[i]);
        stage.Frames(1);
    }
    static bool Shows(Rgb p, Color c) {
        return std::abs(p.r - c.r * 255) < 8 && std::abs(p.g - c.g * 255) < 8 && std::abs(p.b - c.b * 255) < 8;
    }

    MeshRenderer* m_box = nullptr;
    bool m_defaultLater = false;
};

TEST_F(PresentedFrames, EveryFrameDrawnIsShownOnceInOrderWithItsOwnPicture) {
    for (const bool later : {true, false}) {
        SCOPED_TRACE(later ? "presented at the next render step" : "presented at once");
        s_renderer->SetPresentNextFrame(later);
        std::vector<std::pair<long, Rgb>> shown;
        s_renderer->SetPresentListener([&](long frame) {
            s_renderer->ReadPixels(m_pixels, m_width, m_height);
            shown.emplace_back(frame, Centre());
        });
        s_renderer->Attach(stage.GetEngine());
        // The count of drawn frames runs on through both passes, so the numbers expected are
        // relative to where it stands now.
        const long first = s_renderer->Redraws().DrawnFrames() + 1;
        for (int i = 0; i < kColourCount - 1; ++i) {
            DrawColour(i);
            // Presented later, the listener runs one frame behind: after frame 0 nothing has been
            // shown, after frame 3 three pictures have. Presented at once, the two go together.
            EXPECT_EQ(shown.size(), static_cast<size_t>(later ? i : i + 1)) << "after frame " << i;
        }
        stage.Frames(1);  // the same picture: drawn no more, the one pending still shown
        EXPECT_EQ(shown.size(), static_cast<size_t>(kColourCount - 1));
        DrawColour(kColourCount - 1);
        // The last colour is still waiting when frames are presented later, and no further render
        // step will come. Detach must show it or it would be lost.
        s_renderer->Detach();  // shows what is pending
        ASSERT_EQ(shown.size(), static_cast<size_t>(kColourCount));
        for (int i = 0; i < kColourCount; ++i) {
            EXPECT_EQ(shown[i].first, first + i) << i;
            EXPECT_TRUE(Shows(shown[i].second, kColours[i])) << i << ": " << shown[i].second.r << ","
                                                              << shown[i].second.g << "," << shown[i].second.b;
        }
        EXPECT_EQ(s_renderer->FramePresented(), first + kColourCount - 1);
        s_renderer->Detach();
        EXPECT_EQ(shown.size(), static_cast<size_t>(kColourCount)) << "a second detach shows nothing again";
    }
}

TEST_F(PresentedFrames, AScreenshotIsTheFrameItWasAskedForNotTheOneShownBeforeIt) {
    const test::TempDirectory shots("fps-present-shot");
    for (const bool later : {true, false}) {
        SCOPED_TRACE(later ? "presented at the next render step" : "presented at once");
        s_renderer->SetPresentNextFrame(later);
        s_renderer->Attach(stage.GetEngine());
        DrawColour(0);
        DrawColour(1);
        const fs::path file = shots.Path() / (later ? "later.png" : "at-once.png");
        // Asked for between the second and the third colour. In the later mode the second is still
        // waiting to be shown at this point, and it must not be the one saved.
        s_renderer->RequestScreenshot(file);
        DrawColour(2);
        EXPECT_FALSE(s_renderer->ScreenshotPending());
        ASSERT_TRUE(s_renderer->ScreenshotStatus().Ok()) << s_renderer->ScreenshotStatus().ErrorText();
        // Another frame follows before the file is read, so a picture saved too late would show
        // the fourth colour instead of the third.
        DrawColour(3);
        s_renderer->Detach();
        auto loaded = engine::LoadPng(file);
        ASSERT_TRUE(loaded.Ok()) << loaded.ErrorText();
        // The file's pixels take the place of the fixture's, so that Centre() reads the picture
        // from the file. Pixel() needs the width for this but not the height.
        m_pixels = loaded.Value().rgba;
        m_width = loaded.Value().width;
        EXPECT_TRUE(Shows(Centre(), kColours[2]));
    }
}

}  // namespace

namespace {

/// A wall facing the camera (-Z) `size` metres a side, cut into `cells` × `cells`
/// squares wound like the built-in quad.
std::shared_ptr<const engine::Mesh> WallGrid(float size, int cells) {
    // Only the index order of the built-in quad is used. Its pattern is laid over each square, so
    // the grid faces the same way as the quad it is compared with.
    const MeshData quad = engine::MakeQuad();
    MeshData data;
    const float step = size / static_cast<float>(cells);
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x) {
            data.positions.push_back({-size * 0.5f + step * static_cast<float>(x), -size * 0.5f + step * static_cast<float>(y), 0});
            data.normals.push_back({0, 0, -1});
        }
    // Vertices are stored row by row with one more to a row than there are squares. With 24
    // squares a row has 25 vertices, so corner(1, 1) is 26, and the grid has 625 in all.
    const auto corner = [cells](int x, int y) { return static_cast<uint32_t>(y * (cells + 1) + x); };
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            // The quad's corners 0 to 3: -x-y, +x-y, +x+y, -x+y.
            const uint32_t corners[4] = {corner(x, y), corner(x + 1, y), corner(x + 1, y + 1), corner(x, y + 1)};
            for (uint32_t index : quad.indices) data.indices.push_back(corners[index]);
        }
    auto mesh = engine::Mesh::FromData(std::move(data), "wall grid");
    return std::make_shared<const engine::Mesh>(std::move(mesh.Value()));
}

}  // namespace

TEST_F(RenderImage, AFinelyCutWallLitAtItsVerticesLooksLikeAPlainOneLitPerPixel) {
    std::vector<uint8_t> pictures[2];
    bool vertexLit[2] = {false, false};
    for (int fine = 0; fine < 2; ++fine) {
        test::Stage local;
        m_settings = nullptr;
        Camera& camera = MakeCamera("Eye");
        // The plain wall is a quad of 1 m scaled to 4, while the grid is already 4 m wide and
        // stays at scale 1. Both cover the same place, one with vertices 4 m apart and one with
        // about 0.17 m.
        SceneObject& wall = MakeMesh("Wall", "Quad", {0, 0, 3}, {1, 1, 1, 1}, false, fine ? Vec3(1) : Vec3(4));
        if (fine) wall.GetComponent<MeshFilter>()->SetSharedMesh(WallGrid(4, 24));
        SceneObject& lamp = SceneObject::Create("Lamp");
        lamp.GetTransform().SetPosition({0.6f, 0.3f, 2.2f});
        lamp.AddComponent<Light>().range = 2.5f;
        Settings();
        local.Frames(1);
        engine::RenderScene scene;
        engine::DrawQueue queue;
        // The queue built here serves to look at the variant chosen. The picture itself comes from
        // the renderer, which goes through the scene on its own.
        CullAndSort(camera, scene, queue);
        ASSERT_EQ(queue.Opaque().size(), 1u);
        vertexLit[fine] = queue.Opaque()[0].variant & engine::shaders::kMeshVertexLights;
        s_renderer->Render();
        s_renderer->ReadPixels(pictures[fine], m_width, m_height);
    }
    EXPECT_FALSE(vertexLit[0]);  // two big triangles: per pixel
    EXPECT_TRUE(vertexLit[1]);
    int worst = 0;
    long total = 0;
    for (size_t i = 0; i < pictures[0].size(); ++i) {
        const int difference = std::abs(pictures[0][i] - pictures[1][i]);
        worst = std::max(worst, difference);
        total += difference;
    }
    // No channel may be off by more than 12 of 255, and the average must stay within 2. The first
    // bound catches a visible spot, the second a shift across the whole wall.
    EXPECT_LE(worst, 12);
    EXPECT_LE(static_cast<double>(total) / static_cast<double>(pictures[0].size()), 2.0);
    // The pool shows: brighter near the lamp than at the far corner.
    m_pixels = pictures[1];
    // The lamp's place, 0.6 m right and 0.3 m up, falls about 8 pixels right and 4 above the
    // centre on the wall 3 m away, so this compares the middle of the pool with a far corner.
    EXPECT_GT(Pixel(kWidth / 2 + 8, kHeight / 2 - 4).Sum(), Pixel(2, kHeight - 3).Sum() + 150);
}

TEST_F(RenderImage, AmongManyFlashesTheOneNextToAWallStillLightsIt) {
    int brightness[2] = {0, 0};
    for (int crowd = 0; crowd < 2; ++crowd) {
        test::Stage local;
        m_settings = nullptr;
        MakeCamera("Eye");
        MakeMesh("Wall", "Quad", {0, 0, 3}, {1, 1, 1, 1}, false, Vec3(8));
        auto flash = [](Vec3 position) {
            SceneObject& object = SceneObject::Create("Flash");
            object.GetTransform().SetPosition(position);
            Light& light = object.AddComponent<Light>();
            light.range = 2;
            light.intensity = 3;
            // Marked as transient like the crowd below, so all nine compete as the same kind of
            // light.
            light.transient = true;
        };
        flash({0, 0, 2});
        // Far past the wall, in view, more than a pass keeps.
        if (crowd)
            for (int i = 0; i < 8; ++i) flash({static_cast<float>(i) - 4.0f, 0, 30});
        Settings();
        local.Frames(1);
        s_renderer->Render();
        s_renderer->ReadPixels(m_pixels, m_width, m_height);
        brightness[crowd] = Centre().Sum();
    }
    EXPECT_GT(brightness[0], 3 * 26 + 200);  // well above the ambient light alone
    // The crowd must change nothing on the wall; losing the near flash would drop it to the
    // ambient 78 or so.
    EXPECT_NEAR(brightness[1], brightness[0], 3);
}
