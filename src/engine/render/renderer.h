#pragma once
// Draws the running scenes into the window with OpenGL ES 3.0: every active camera
// in rising depth over the whole window (opaque meshes nearest first, the sky behind
// them, blended meshes farthest first, particles), then the UI's draw list on top.
// Lighting: the first enabled directional light, up to 8 point or spot lights per
// object (those whose range reaches it, the nearest when more do; of the short-lived
// ones only the few that show most), per pixel on large surfaces and per vertex on
// small ones; ambient; linear fog; all from the scene's RenderSettings.
//
// The UI hands its quads over through a process-wide source: register a builder
// once with SetUiSource; every frame, after all cameras, the renderer calls it with
// the drawable size in pixels and draws the list it returns (nullptr: no UI this
// frame). Texture coordinates of UI quads have (0, 0) at the first pixel of the
// first row (top-left). The list must stay valid until the next call.
//
// Headless runs make no renderer. The shaders compile at creation, the mesh shader's
// variants on first use; when a scene replaces the loaded one, the frame that first
// draws it compiles and draws once, out of sight, every variant the running scenes and
// the loaded templates can need (shader_warm_up.h), so none is compiled mid-play. GPU
// copies of meshes and textures are made on first use; a steady frame allocates nothing.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/result.h"
#include "engine/math/types.h"
#include "engine/render/draw_queue.h"
#include "engine/render/frame_picture.h"
#include "engine/render/render_scene.h"
#include "engine/render/render_settings.h"
#include "engine/render/shaders.h"
#include "engine/ui/ui_draw_list.h"

namespace engine {

class Camera;
class Engine;
class Light;
class GpuResources;
class ShaderProgram;
class Window;
struct WarmUpMesh;
struct WarmUpParticles;

class Renderer {
public:
    using UiSource = std::function<const UiDrawList*(int width, int height)>;
    /// Replaces the UI's draw-list builder (an empty function: no UI) and returns the
    /// one it replaces.
    static UiSource SetUiSource(UiSource source);
    /// The UI's draw-list builder in use (empty: no UI).
    static const UiSource& CurrentUiSource();

    /// Needs the window's GL context current; fails when a shader does not build.
    static Result<std::unique_ptr<Renderer>> Create(Window& window);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Draws one frame of the current engine's scenes into the back buffer (after
    /// presenting the one pending, if any).
    void Render();
    /// The next frame drawn first compiles and draws once, out of sight, every shader
    /// variant the running scenes and the loaded templates can need. Attach asks for it
    /// whenever a scene replaces the loaded one, except on a software rasteriser, where
    /// the memory it takes costs more than the first-draw compiles it saves.
    void WarmUpShaders() { m_warmUpPending = true; }

    /// The world is drawn at this fraction of the window's width and height and stretched
    /// over it, the UI at full size: fewer pixels shaded where shading is the cost.
    /// Clamped to kMinRenderScale..1; 1 (the default) draws straight into the window.
    /// The scale is the window's (Display::SetRenderScale changes it too); a change
    /// redraws the next frame.
    void SetRenderScale(float scale);
    float RenderScale() const;

    /// Hooks into the engine's render step: a frame whose picture differs from the
    /// last one drawn (or that is asked for: a screenshot, InvalidateFrame) is drawn,
    /// saved when a screenshot is pending, and presented; a frame that would draw the
    /// same picture is skipped and the window keeps showing the last one. Detach
    /// before the engine goes away (the destructor detaches from an engine that is
    /// still current); it presents the frame still pending.
    ///
    /// On a software rasteriser a drawn frame is handed to the rasteriser's threads and
    /// presented at the next render step, after the next frame's simulation, which so
    /// runs while they shade: a frame of latency for the CPU work of two frames
    /// overlapping. A GPU queues frames by itself; there each frame is presented at once.
    void Attach(Engine& engine);
    void Detach();
    /// Shows the frame drawn and not presented yet, if any (the last frame of a run).
    void PresentPending();
    /// True when drawn frames wait for the next render step to be presented.
    bool PresentsNextFrame() const { return m_presentNextFrame; }
    void SetPresentNextFrame(bool later);
    /// Of the frames the render step drew (counted from 1), the one presented last (0:
    /// none yet); how many presents there were.
    long FramePresented() const { return m_framePresented; }
    long Presents() const { return m_presents; }
    /// Called with that frame's number right before the window shows it, the back
    /// buffer still readable (ReadPixels): what it sees is what is presented.
    using PresentListener = std::function<void(long frame)>;
    void SetPresentListener(PresentListener listener) { m_presentListener = std::move(listener); }
    /// The next frame of the render step is drawn whatever it shows (the window was
    /// uncovered and its picture may be lost).
    void InvalidateFrame() { m_gate.Invalidate(); }
    /// Which frames of the render step were drawn and which skipped.
    const RedrawGate& Redraws() const { return m_gate; }
    /// Saves the next frame the render step draws as PNG, before presenting it.
    void RequestScreenshot(std::filesystem::path file);
    bool ScreenshotPending() const { return m_screenshotPending; }
    /// The outcome of the last requested screenshot.
    const Status& ScreenshotStatus() const { return m_screenshotStatus; }

    /// The back buffer as RGBA, rows top to bottom (alpha forced opaque).
    void ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
    Status SaveScreenshot(const std::filesystem::path& file) const;

    struct FrameStats {
        int cameras = 0;
        int meshesDrawn = 0;
        int particlesDrawn = 0;
        int uiQuads = 0;
        int drawCalls = 0;
        /// State changes of the frame: shader programs made current, textures and vertex
        /// arrays bound, uniform values uploaded (one per glUniform call).
        int programChanges = 0;
        int textureBinds = 0;
        int vertexArrayBinds = 0;
        int uniformUploads = 0;
        /// Times the submitted work was handed to a software rasteriser's threads mid-frame.
        int handOvers = 0;
        /// Shader programs compiled and linked in the frame, and the draws out of sight
        /// that ran the variants of a scene's warm-up once.
        int programsBuilt = 0;
        int warmUpDraws = 0;
    };
    const FrameStats& LastFrame() const { return m_stats; }

private:
    explicit Renderer(Window& window);
    Status Build();
    /// The engine's render step (see Attach).
    void RenderStep();
    void PresentNow();
    /// The window's size and the world's within it this frame.
    struct FrameLayout {
        int width = 0, height = 0;
        float scale = 1.0f;
        int worldWidth = 0, worldHeight = 0;
        bool scaled = false;  // the world goes through its offscreen target
    };
    FrameLayout LayOutFrame() const;
    struct CameraView {
        Mat4 view, viewProjection;
        Vec3 eye;
        float pixelScale;  // pixels a metre covers one metre away
    };
    static CameraView ViewOf(const Camera& camera, float aspect, int viewportHeight);
    const RenderSettings& SettingsOfPicture() const;
    /// Culls and sorts the first camera's meshes before the pending frame is presented;
    /// its pass uses them when its view is the same.
    void QueueFirstCamera();
    void QueueMeshes(const Camera& camera, const CameraView& view, const RenderSettings& settings);
    void RenderCamera(const Camera& camera, const RenderSettings& settings, float aspect);
    void DrawSky(const Mat4& viewProjection, const Vec3& eye, const RenderSettings& settings);
    /// The queued opaque meshes, the gradient sky when asked, then the blended ones.
    void DrawMeshes(const Mat4& viewProjection, const Vec3& eye, const RenderSettings& settings, bool gradientSky);
    /// Draws `copies` queued copies of the bound mesh in one instanced call.
    void DrawCopies(const QueuedMesh* first, uint32_t copies, int indexCount);
    /// Draws the first `indexCount` indices of the bound mesh once per entry of m_instances.
    void DrawInstances(int indexCount);
    /// Points the bound mesh vertex array's per-copy attributes (locations 4 to 11) at
    /// the instance buffer; each mesh's vertex array gets them once, when it is made.
    void AddInstanceAttributes();
    /// Compiles the variants of the running scenes' warm-up and draws each once into a
    /// pixel of the bound target (the frame's clear wipes it).
    void WarmUp();
    void WarmUpMeshDraws(const std::vector<WarmUpMesh>& meshes);
    void WarmUpParticleDraws(const std::vector<WarmUpParticles>& systems);
    /// Binds a splatted material's three layer textures to units 2 to 4.
    void BindLayers(const Material& material);
    /// Binds what the particle pass draws with, its blending aside.
    /// Builds the particle program on first use; false when it does not build.
    bool ParticleProgramReady();
    /// Sets the particle program's state; false (nothing set) when it cannot be built.
    bool BeginParticles(const Mat4& viewProjection, const Vec3& eye, const RenderSettings& settings);
    void DrawParticles(const Camera& camera, const Mat4& view, const Mat4& viewProjection, const Vec3& eye,
                       const RenderSettings& settings);
    /// Draws the gathered picture into the back buffer.
    void DrawFrame();
    void DrawUi(const UiDrawList* list, int width, int height);
    /// Binds the offscreen target of the scaled world, (re)made at this size; false (and
    /// the window bound) when the driver cannot make it.
    bool BindWorldTarget(int width, int height);
    void ReleaseWorldTarget();
    void EnsureQuadIndices(size_t quads);
    /// On a software rasteriser, hands what was submitted so far to its threads every
    /// kDrawsPerHandOver draws (and when `now`), so they shade it while this thread
    /// goes on submitting; elsewhere nothing (a tiled GPU would write its tiles out).
    void HandOver(bool now = false);
    static constexpr int kDrawsPerHandOver = 24;

    struct MeshUniforms {
        int model, normalMatrix, viewProjection, textureTransform, worldTile, color, detailScale, ambient;
        int lightDirection, lightColor, pointCount, pointPositionRange, pointColor, spotDirection, spotCone;
        int cameraPosition, fog, fogColor, spotFirst;
    };
    /// One compiled variant of the mesh shader, built on first use.
    struct MeshVariant {
        std::unique_ptr<ShaderProgram> program;
        MeshUniforms uniforms{};
        bool failed = false;  // did not build: its surfaces are not drawn
        uint64_t pass = 0;    // the camera pass whose uniforms it holds
        // What its uniforms hold in that pass (a frame's gathering outlives the pass).
        const MeshDraw* uploadedDraw = nullptr;
        const Material* uploadedMaterial = nullptr;
        std::vector<const RenderScene::LocalLight*> uploadedLights;
    };
    /// What every mesh of one camera pass shares.
    struct MeshPass {
        Mat4 viewProjection;
        Vec3 eye;
        const RenderSettings* settings;
    };
    /// The variant's program, built if need be; nullptr when it does not build.
    MeshVariant* MeshVariantFor(unsigned variant);
    /// Makes the variant current with this pass's shared uniforms.
    void UseMeshVariant(MeshVariant& variant, const MeshPass& pass);
    void UploadLights(const MeshUniforms& u, const std::vector<const RenderScene::LocalLight*>& lights);
    struct SkyUniforms {
        int inverseViewProjection, cameraPosition, top, horizon, bottom, sunDirection, sunColor, sunSize, haze;
    };
    struct ParticleUniforms {
        int viewProjection, texture, textured, additive, cameraPosition, fog, fogColor;
    };
    struct UiUniforms {
        int screen, texture, alphaOnly;
    };
    struct ColorVertex {
        Vec3 position;
        Vec2 uv;
        Color color;
    };
    struct UiVertex {
        Vec2 position;
        Vec2 uv;
        Color color;
    };
    /// One copy's matrices and material colour, as the instanced variants read them.
    struct Instance {
        Mat4 model;
        glm::mat3 normalMatrix;
        Color color;
    };
    struct UiBatch {
        unsigned int texture;
        bool alphaOnly;
        int firstQuad;
        int quadCount;
    };

    Window& m_window;
    Engine* m_engine = nullptr;
    int m_handler = 0;
    int m_sceneHandler = 0;
    bool m_warmUpPending = false;
    std::unique_ptr<GpuResources> m_gpu;
    std::unique_ptr<ShaderProgram> m_skyProgram, m_particleProgram, m_uiProgram;
    bool m_particleProgramFailed = false;
    std::array<std::unique_ptr<MeshVariant>, shaders::kMeshVariantCount> m_meshVariants;
    uint64_t m_pass = 0;
    SkyUniforms m_skyUniforms{};
    ParticleUniforms m_particleUniforms{};
    UiUniforms m_uiUniforms{};
    unsigned int m_emptyVao = 0;
    unsigned int m_streamVao = 0, m_streamBuffer = 0;
    unsigned int m_uiVao = 0, m_uiBuffer = 0;
    unsigned int m_quadIndices = 0;
    unsigned int m_instanceBuffer = 0;
    float m_drawnScale = 1.0f;  // the render scale of the last frame drawn
    int m_viewportHeight = 0;  // of the world in this frame, pixels
    unsigned int m_worldFramebuffer = 0, m_worldColor = 0, m_worldDepth = 0;
    int m_worldWidth = 0, m_worldHeight = 0;
    bool m_worldTargetFailed = false;
    bool m_softwareRasteriser = false;
    bool m_presentNextFrame = false;
    bool m_presentPending = false;
    long m_pendingFrame = 0;  // the drawn frame in the back buffer
    const Camera* m_queuedCamera = nullptr;  // whose meshes m_queue holds ahead of its pass
    float m_queuedPixelScale = 0.0f;
    long m_framePresented = 0;
    long m_presents = 0;
    PresentListener m_presentListener;
    int m_drawsHandedOver = 0;
    size_t m_quadIndexCapacity = 0;

    FramePicture m_picture;
    RedrawGate m_gate;
    RenderSettings m_defaults;
    std::vector<const RenderScene::LocalLight*> m_lights;
    DrawQueue m_queue;
    std::vector<ColorVertex> m_particleVertices;
    std::vector<std::pair<float, uint32_t>> m_particleOrder;
    std::vector<UiVertex> m_uiVertices;
    std::vector<UiBatch> m_uiBatches;
    std::vector<uint32_t> m_indexScratch;
    std::vector<Instance> m_instances;
    FrameStats m_stats;
    uint64_t m_frame = 0;

    bool m_screenshotPending = false;
    std::filesystem::path m_screenshotFile;
    Status m_screenshotStatus;
};

}  // namespace engine
