/*
 * Draws the gathered picture with OpenGL ES 3 and shows it in the window. RenderStep, hooked into
 * the engine by Attach, gathers the scene, asks the gate whether anything has to be drawn, shows a
 * frame still waiting and then runs DrawFrame. DrawFrame takes the cameras in turn, each with
 * opaque meshes, sky, blended meshes and particles, and puts the UI on top. The GL context is
 * shared state: the mesh pass remembers what it bound to skip repeated calls, so code that changes
 * a binding in between must reset those records.
 */
#include "engine/render/renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/lights/light.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/gl_check.h"
#include "engine/render/gpu_resources.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/screen.h"
#include "engine/render/screen_driver.h"
#include "engine/render/screenshot.h"
#include "engine/render/shader_program.h"
#include "engine/render/shader_warm_up.h"
#include "engine/render/shaders.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "engine/scene/transform.h"
#include "engine/window/window.h"

namespace engine {
namespace {

Renderer::UiSource& UiSourceSlot() {
    static Renderer::UiSource source;
    return source;
}

// GPU copies of dead meshes and textures are released this often (frames).
constexpr uint64_t kSweepInterval = 120;

// The mesh and particle programs both take their fog from here, so they get the same values:
// (start, end, switch), for example (10, 100, 1) for the default distances with fog on. The
// program that owns the locations must be in use.
void SetFog(int fogLocation, int fogColorLocation, const RenderSettings& settings) {
    glUniform3f(fogLocation, settings.fogStart, settings.fogEnd, settings.fog ? 1.0f : 0.0f);
    glUniform3f(fogColorLocation, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
}

// The depth test and face culling of the mesh passes.
void SetMeshDepthAndCulling() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Front faces wind clockwise on screen in the left-handed frame (see mesh_data.h).
    glFrontFace(GL_CW);
}

// Blended meshes mix over what is behind them and leave the depth buffer alone.
void SetMeshBlending(bool blended) {
    // An alpha of 0.25 gives a quarter of the mesh colour plus three quarters of what is there.
    // Alpha has factors of its own, so the target's alpha builds up as coverage instead of being
    // multiplied by itself.
    if (blended) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    // Turning the mask back on matters beyond this pass: glClear leaves depth untouched while it
    // is off.
    glDepthMask(blended ? GL_FALSE : GL_TRUE);
}

void SetParticleBlending(bool additive) {
    if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

Renderer::UiSource Renderer::SetUiSource(UiSource source) { return std::exchange(UiSourceSlot(), std::move(source)); }

const Renderer::UiSource& Renderer::CurrentUiSource() { return UiSourceSlot(); }

Renderer::Renderer(Window& window) : m_window(window) {}

// The constructor only keeps the window; the GL work that can fail is in Build. On failure the
// half-built renderer is destroyed here and only the error text is returned. A GL context must be
// current.
Result<std::unique_ptr<Renderer>> Renderer::Create(Window& window) {
    std::unique_ptr<Renderer> renderer(new Renderer(window));
    if (Status status = renderer->Build(); !status) return Error{status.ErrorText()};
    return renderer;
}

Status Renderer::Build() {
    // Collects errors raised earlier, so that the check at the end of Build, which makes creation
    // fail, sees only those of Build itself.
    CheckGlErrors("the context handed to the renderer");
    auto build = [](const char* name, const char* vertex, const char* fragment,
                    std::unique_ptr<ShaderProgram>& out) -> Status {
        auto program = ShaderProgram::Build(name, vertex, fragment);
        if (!program) return Error{program.ErrorText()};
        out = std::move(program.Value());
        return {};
    };
    // Mesh variants and the particle program are built on first use: the menu draws
    // neither, and building them here only delayed its first frame. One that does not
    // build logs its error and draws nothing.
    if (Status s = build("sky", shaders::kSkyVertex, shaders::kSkyFragment, m_skyProgram); !s) return s;
    if (Status s = build("ui", shaders::kUiVertex, shaders::kUiFragment, m_uiProgram); !s) return s;

    const ShaderProgram& sky = *m_skyProgram;
    m_skyUniforms = {sky.Uniform("uInverseViewProjection"), sky.Uniform("uCameraPosition"), sky.Uniform("uTop"),
                     sky.Uniform("uHorizon"), sky.Uniform("uBottom"),
                     sky.Uniform("uSunDirection"), sky.Uniform("uSunColor"), sky.Uniform("uSunSize"), sky.Uniform("uHaze")};
    const ShaderProgram& ui = *m_uiProgram;
    m_uiUniforms = {ui.Uniform("uScreen"), ui.Uniform("uTexture"), ui.Uniform("uAlphaOnly")};

    // Mesa's software rasteriser names itself here. The flag makes frames appear one step later,
    // flushes draws in portions (HandOver) and leaves out the shader warm-up on scene changes.
    // glGetString can return null, hence the test first.
    const auto* rasteriser = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    m_softwareRasteriser = rasteriser && std::string_view(rasteriser).find("llvmpipe") != std::string_view::npos;
    m_presentNextFrame = m_softwareRasteriser;

    // Room for one copy from the start: every mesh's vertex array reads its per-copy
    // attributes from this buffer, even before the first instanced draw fills it.
    glGenBuffers(1, &m_instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Instance), nullptr, GL_STREAM_DRAW);
    m_gpu = std::make_unique<GpuResources>([this] { AddInstanceAttributes(); });
    glGenVertexArrays(1, &m_emptyVao);

    // The attribute pointers remember the buffer bound now, so later uploads may replace the
    // buffer's contents but not the buffer object. The index buffer is recorded in both quad
    // vertex arrays, so growing it once serves particles and UI alike.
    glGenVertexArrays(1, &m_streamVao);
    glGenBuffers(1, &m_streamBuffer);
    glGenBuffers(1, &m_quadIndices);
    glBindVertexArray(m_streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_streamBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(offsetof(ColorVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), reinterpret_cast<void*>(offsetof(ColorVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(offsetof(ColorVertex, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndices);

    glGenVertexArrays(1, &m_uiVao);
    glGenBuffers(1, &m_uiBuffer);
    glBindVertexArray(m_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_uiBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndices);
    glBindVertexArray(0);
    EnsureQuadIndices(1024);

    if (CheckGlErrors("building the renderer")) return Error{"the GL driver reported errors while building the renderer"};
    return {};
}

// Detach comes first: it may still present a waiting frame, and it unhooks the handlers that
// capture this. The GL context must still be current for the deletions.
Renderer::~Renderer() {
    Detach();
    if (!m_gpu) return;  // Build failed before any GL object was made
    glDeleteVertexArrays(1, &m_emptyVao);
    glDeleteVertexArrays(1, &m_streamVao);
    glDeleteVertexArrays(1, &m_uiVao);
    glDeleteBuffers(1, &m_streamBuffer);
    glDeleteBuffers(1, &m_instanceBuffer);
    glDeleteBuffers(1, &m_uiBuffer);
    glDeleteBuffers(1, &m_quadIndices);
    ReleaseWorldTarget();
    m_gpu.reset();
}

// Returns the program for a set of feature bits, building it when first asked for. Slots are
// allocated one by one, so pointers handed out stay valid. A failed build is remembered; otherwise
// each draw would compile again and log the same error. Callers must cope with nullptr. A build
// also makes the new program current, so the caller has to select the one it wants afterwards.
Renderer::MeshVariant* Renderer::MeshVariantFor(unsigned variant) {
    std::unique_ptr<MeshVariant>& made = m_meshVariants[variant];
    if (!made) made = std::make_unique<MeshVariant>();
    MeshVariant& slot = *made;
    if (slot.program) return &slot;
    if (slot.failed) return nullptr;
    const std::string defines = shaders::MeshVariantDefines(variant) + shaders::kMeshPointLightSum;
    const std::string vertex = defines + shaders::kMeshVertex, fragment = defines + shaders::kMeshFragment;
    auto program = ShaderProgram::Build("mesh variant " + std::to_string(variant), vertex.c_str(), fragment.c_str());
    if (!program) {
        Log::Error("Renderer: " + program.ErrorText());
        slot.failed = true;
        return nullptr;
    }
    slot.program = std::move(program.Value());
    ++m_stats.programsBuilt;
    const ShaderProgram& mesh = *slot.program;
    slot.uniforms = {mesh.Uniform("uModel"),
                     mesh.Uniform("uNormalMatrix"),
                     mesh.Uniform("uViewProjection"),
                     mesh.Uniform("uTextureTransform"),
                     mesh.Uniform("uWorldTile"),
                     mesh.Uniform("uColor"),
                     mesh.Uniform("uDetailScale"),
                     mesh.Uniform("uAmbient"),
                     mesh.Uniform("uLightDirection"),
                     mesh.Uniform("uLightColor"),
                     mesh.Uniform("uPointCount"),
                     mesh.Uniform("uPointPositionRange"),
                     mesh.Uniform("uPointColor"),
                     mesh.Uniform("uSpotDirection"),
                     mesh.Uniform("uSpotCone"),
                     mesh.Uniform("uCameraPosition"),
                     mesh.Uniform("uFog"),
                     mesh.Uniform("uFogColor"),
                     mesh.Uniform("uSpotFirst")};
    // Texture units never change: main 0, detail 1, splat layers 2 to 4.
    mesh.Use();
    // Sampler uniforms keep their value in the program object, so setting them once after linking
    // is enough. GL gives −1 as the location of a sampler the variant does not use, and
    // glUniform1i ignores that.
    const char* const samplers[] = {"uMainTexture", "uDetailTexture", "uLayer0", "uLayer1", "uLayer2"};
    for (int unit = 0; unit < 5; ++unit) glUniform1i(mesh.Uniform(samplers[unit]), unit);
    return &slot;
}

// Makes a variant current and brings its per-pass uniforms up to date. Uniforms belong to the
// program, so a variant that comes up again in the same pass still has them. In pass 7, going from
// A to B and back to A uploads A's camera, fog and sun once.
void Renderer::UseMeshVariant(MeshVariant& variant, const MeshPass& pass) {
    variant.program->Use();
    ++m_stats.programChanges;
    if (variant.pass == m_pass) return;
    variant.pass = m_pass;
    // Draws, materials and lights are compared by address, and a later frame can put other
    // contents at the same address, so these records must not outlive the pass. Uploading the
    // cleared list sets the light count to zero, which keeps record and program in step.
    variant.uploadedDraw = nullptr;
    variant.uploadedMaterial = nullptr;
    variant.uploadedLights.clear();
    UploadLights(variant.uniforms, variant.uploadedLights);
    const MeshUniforms& u = variant.uniforms;
    const RenderSettings& settings = *pass.settings;
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
    glUniform3fv(u.cameraPosition, 1, glm::value_ptr(pass.eye));
    glUniform3f(u.ambient, settings.ambientColor.r, settings.ambientColor.g, settings.ambientColor.b);
    SetFog(u.fog, u.fogColor, settings);
    if (const Light* sun = m_picture.Scene().DirectionalLight()) {
        const Vec3 direction = glm::normalize(sun->Direction());
        const Vec3 color = Vec3(sun->color) * sun->intensity;
        glUniform3fv(u.lightDirection, 1, glm::value_ptr(direction));
        glUniform3fv(u.lightColor, 1, glm::value_ptr(color));
    } else {
        glUniform3f(u.lightDirection, 0.0f, -1.0f, 0.0f);
        glUniform3f(u.lightColor, 0.0f, 0.0f, 0.0f);
    }
    m_stats.uniformUploads += 7;
}

// Grows the shared index buffer to at least this many quads, and at least doubles it: from 1024, a
// request for 1500 makes 2048 quads or 12288 indices. Quad 1 gets 4, 5, 6, 4, 6, 7, so its
// vertices must be written around its edge. Growing leaves no vertex array bound, so callers must
// call this before they bind theirs.
void Renderer::EnsureQuadIndices(size_t quads) {
    if (quads <= m_quadIndexCapacity) return;
    const size_t capacity = std::max(quads, m_quadIndexCapacity * 2);
    m_indexScratch.resize(capacity * 6);
    for (size_t q = 0; q < capacity; ++q) {
        const uint32_t base = static_cast<uint32_t>(q * 4);
        const size_t at = q * 6;
        m_indexScratch[at + 0] = base;
        m_indexScratch[at + 1] = base + 1;
        m_indexScratch[at + 2] = base + 2;
        m_indexScratch[at + 3] = base;
        m_indexScratch[at + 4] = base + 2;
        m_indexScratch[at + 5] = base + 3;
    }
    // The element buffer binding is VAO state: set it through one of the quad VAOs.
    glBindVertexArray(m_streamVao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_indexScratch.size() * sizeof(uint32_t)),
                 m_indexScratch.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    m_quadIndexCapacity = capacity;
}

// Detaching first keeps a second Attach from leaving two sets of handlers behind. Both handlers
// capture this, so they must be gone before the renderer is, which the destructor sees to.
void Renderer::Attach(Engine& engine) {
    Detach();
    m_engine = &engine;
    m_handler = engine.AddRenderHandler([this] { RenderStep(); });
    // Not on a software rasteriser: each program it builds holds about 0.6 MiB of compiled
    // code; warming everything took the game scenes 24 and 15 MiB over what their play
    // draws, and only what templates and particles bring still 12 and 7, past the memory goal.
    m_sceneHandler = engine.AddSceneReplacedHandler([this](Scene&) {
        if (!m_softwareRasteriser) WarmUpShaders();
    });
}

void Renderer::RenderStep() {
    // Gathering touches no GL: on a software rasteriser it overlaps the shading of the
    // frame still waiting to be shown.
    const uint64_t picture = m_picture.Gather(m_window.Width(), m_window.Height());
    // A screenshot needs a freshly drawn back buffer. Gather is given only the window's size, so a
    // new render scale has to be reported to the gate by hand.
    if (m_screenshotPending || m_window.RenderScale() != m_drawnScale) m_gate.Invalidate();
    const bool draw = m_gate.ShouldDraw(picture);
    // Touches no GL either: done while the pending frame may still be shading.
    if (draw) QueueFirstCamera();
    // Shown before anything new goes into the back buffer, and shown even when this
    // frame draws nothing.
    PresentPending();
    if (!draw) return;  // the window keeps showing the same picture
    DrawFrame();
    if (m_screenshotPending) {
        m_screenshotPending = false;
        m_screenshotStatus = SaveScreenshot(m_screenshotFile);
    }
    m_pendingFrame = m_gate.DrawnFrames();
    if (!m_presentNextFrame) {
        PresentNow();
        return;
    }
    // The rasteriser's threads shade the frame while the next one is simulated; the
    // next render step (or PresentPending) shows it.
    glFlush();
    m_presentPending = true;
}

void Renderer::PresentPending() {
    if (!m_presentPending) return;
    // Cleared before presenting, so a listener that calls back into here does not show the frame
    // twice.
    m_presentPending = false;
    PresentNow();
}

void Renderer::SetPresentNextFrame(bool later) {
    if (!later) PresentPending();
    m_presentNextFrame = later;
}

// The listener is told before the swap, while the back buffer still holds the frame; the counters
// move on only after it.
void Renderer::PresentNow() {
    if (m_presentListener) m_presentListener(m_pendingFrame);
    m_window.Present();
    m_framePresented = m_pendingFrame;
    ++m_presents;
}

void Renderer::Detach() {
    // The last frame drawn is shown, not lost with the handler.
    PresentPending();
    // Handlers are removed only from an engine that is still the current one. If it is gone, the
    // old pointer is compared but not followed.
    if (m_engine && Engine::TryCurrent() == m_engine) {
        m_engine->RemoveHandler(m_handler);
        m_engine->RemoveHandler(m_sceneHandler);
    }
    m_engine = nullptr;
    m_handler = 0;
    m_sceneHandler = 0;
}

// Only notes the wish: the file is written by the next RenderStep, which leaves the outcome in
// m_screenshotStatus. A second request before then replaces the first.
void Renderer::RequestScreenshot(std::filesystem::path file) {
    m_screenshotFile = std::move(file);
    m_screenshotPending = true;
}

// Draws at once without asking the gate and leaves presenting to the caller. A waiting frame is
// shown first, as drawing would overwrite it in the back buffer.
void Renderer::Render() {
    PresentPending();
    m_picture.Gather(m_window.Width(), m_window.Height());
    DrawFrame();
}

// A window of 1280 × 720 at scale 0.75 gets a world of 960 × 540, with at least one pixel per
// side. Only a world smaller than the window counts as scaled, so a scale of 1 or more, or an
// offscreen target that failed earlier, means drawing straight into the window.
Renderer::FrameLayout Renderer::LayOutFrame() const {
    FrameLayout layout;
    layout.width = m_window.Width();
    layout.height = m_window.Height();
    layout.scale = m_window.RenderScale();
    layout.worldWidth = std::max(1, static_cast<int>(std::lround(layout.width * layout.scale)));
    layout.worldHeight = std::max(1, static_cast<int>(std::lround(layout.height * layout.scale)));
    layout.scaled = (layout.worldWidth < layout.width || layout.worldHeight < layout.height) && !m_worldTargetFailed;
    return layout;
}

// pixelScale is the size in pixels of one unit seen at distance one: 1080 rows and a 60° field of
// view give 540 / tan 30° ≈ 935, so one unit at distance 10 covers about 94 rows. The clamp keeps
// the tangent away from zero and from its pole at 90°.
Renderer::CameraView Renderer::ViewOf(const Camera& camera, float aspect, int viewportHeight) {
    CameraView view;
    const float halfFov = glm::radians(std::clamp(camera.fieldOfView, 1e-3f, 179.0f)) * 0.5f;
    view.pixelScale = static_cast<float>(viewportHeight) * 0.5f / std::tan(halfFov);
    view.view = camera.ViewMatrix();
    view.viewProjection = camera.ProjectionMatrix(aspect) * view.view;
    view.eye = camera.GetTransform().Position();
    return view;
}

const RenderSettings& Renderer::SettingsOfPicture() const {
    const RenderScene& scene = m_picture.Scene();
    return scene.Settings() ? *scene.Settings() : m_defaults;
}

// Culls and sorts for the first camera ahead of drawing. It assumes that the offscreen target will
// work; RenderCamera compares camera and pixel scale with those noted here and queues again when
// they differ. An early return leaves m_queuedCamera null, meaning nothing is queued.
void Renderer::QueueFirstCamera() {
    m_queuedCamera = nullptr;
    const FrameLayout layout = LayOutFrame();
    const auto& cameras = m_picture.Scene().Cameras();
    if (layout.width <= 0 || layout.height <= 0 || cameras.empty()) return;
    const Camera& camera = *cameras.front();
    const float aspect = static_cast<float>(layout.width) / static_cast<float>(layout.height);
    const CameraView view = ViewOf(camera, aspect, layout.scaled ? layout.worldHeight : layout.height);
    QueueMeshes(camera, view, SettingsOfPicture());
    m_queuedCamera = &camera;
    m_queuedPixelScale = view.pixelScale;
}

// Refills the one queue the cameras share, so its contents last only until the next camera. The
// culling runs even when there are no meshes, because DrawParticles takes its frustum from the
// queue.
void Renderer::QueueMeshes(const Camera& camera, const CameraView& view, const RenderSettings& settings) {
    m_queue.SetPixelScale(view.pixelScale);
    m_queue.Cull(m_picture.Scene(), camera, view.viewProjection, view.eye, settings.fog);
    if (!m_queue.Empty()) m_queue.Sort();
}

void Renderer::DrawFrame() {
    const FrameLayout layout = LayOutFrame();
    const int width = layout.width, height = layout.height;
    m_stats = {};
    // Reset together with the draw count that HandOver compares it with; a leftover value would
    // make the difference negative and hold back flushes.
    m_drawsHandedOver = 0;
    if (width <= 0 || height <= 0) return;  // minimised
    // Errors left by code outside the renderer are told apart from the frame's own.
    CheckGlErrors("code run before the frame");
    ScreenDriver::SetSize(width, height);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);

    const RenderScene& scene = m_picture.Scene();
    const RenderSettings& settings = SettingsOfPicture();

    m_drawnScale = layout.scale;
    const int worldWidth = layout.worldWidth, worldHeight = layout.worldHeight;
    const bool scaled = layout.scaled && BindWorldTarget(worldWidth, worldHeight);
    m_viewportHeight = scaled ? worldHeight : height;
    if (!scaled) glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Into the target the world is drawn to: the driver compiles for its formats.
    if (m_warmUpPending) WarmUp();
    // The clear follows the warm-up so that it wipes out what that drew. It also leaves a defined
    // black picture when there is no camera.
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    for (const Camera* camera : scene.Cameras()) {
        RenderCamera(*camera, settings, aspect);
        ++m_stats.cameras;
    }
    m_queuedCamera = nullptr;
    if (scaled) {
        // Stretched over the window, smoothly; the UI then goes on top at full size.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_worldFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // A blit with linear filtering is allowed for colour only, and depth is no longer needed,
        // as the UI draws without a depth test. The scissor test, turned off above, would
        // otherwise cut the copy.
        glBlitFramebuffer(0, 0, worldWidth, worldHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
    }
    DrawUi(m_picture.Ui(), width, height);

    glBindVertexArray(0);
    if (++m_frame % kSweepInterval == 0) m_gpu->Sweep();
    CheckGlErrors("the frame");
}

void Renderer::SetRenderScale(float scale) { m_window.SetRenderScale(scale); }

float Renderer::RenderScale() const { return m_window.RenderScale(); }

// Binds the offscreen target and sets its viewport, making it anew when the size has changed.
// Renderbuffers are enough, as the world is blitted out and not sampled. A failure is remembered:
// this frame goes on in the window, and from then on LayOutFrame reports unscaled frames.
bool Renderer::BindWorldTarget(int width, int height) {
    if (m_worldTargetFailed) return false;
    if (m_worldFramebuffer && width == m_worldWidth && height == m_worldHeight) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_worldFramebuffer);
        glViewport(0, 0, width, height);
        return true;
    }
    ReleaseWorldTarget();
    glGenFramebuffers(1, &m_worldFramebuffer);
    glGenRenderbuffers(1, &m_worldColor);
    glGenRenderbuffers(1, &m_worldDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_worldColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_worldDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_worldFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_worldColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_worldDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Warning("Renderer: no offscreen target for a scaled world; drawing it at full size");
        ReleaseWorldTarget();
        m_worldTargetFailed = true;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    m_worldWidth = width;
    m_worldHeight = height;
    glViewport(0, 0, width, height);
    return true;
}

void Renderer::ReleaseWorldTarget() {
    if (!m_worldFramebuffer) return;
    glDeleteFramebuffers(1, &m_worldFramebuffer);
    glDeleteRenderbuffers(1, &m_worldColor);
    glDeleteRenderbuffers(1, &m_worldDepth);
    m_worldFramebuffer = m_worldColor = m_worldDepth = 0;
    m_worldWidth = m_worldHeight = 0;
}

void Renderer::RenderCamera(const Camera& camera, const RenderSettings& settings, float aspect) {
    const CameraView cameraView = ViewOf(camera, aspect, m_viewportHeight);
    const Mat4& view = cameraView.view;
    const Mat4& viewProjection = cameraView.viewProjection;
    const Vec3& eye = cameraView.eye;
    // Queued ahead for the same view, or now.
    if (m_queuedCamera != &camera || m_queuedPixelScale != cameraView.pixelScale)
        QueueMeshes(camera, cameraView, settings);
    m_queuedCamera = nullptr;

    glDepthMask(GL_TRUE);
    const bool gradientSky = !camera.clearDepthOnly && settings.sky == SkyMode::Gradient;
    // With a gradient sky the colour needs no clearing, since the sky later fills what opaque
    // meshes leave free. A camera that clears depth only keeps the picture of the cameras before
    // it and gets no sky.
    if (camera.clearDepthOnly || gradientSky) {
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        glClearColor(settings.skyColor.r, settings.skyColor.g, settings.skyColor.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    DrawMeshes(viewProjection, eye, settings, gradientSky);
    DrawParticles(camera, view, viewProjection, eye, settings);
}

// Fills the background with a single triangle. The vertex array has no attributes, so the vertex
// shader must derive the corners from the vertex number. Program, vertex array, culling and
// blending are changed here, which DrawMeshes allows for when it goes on; depth writing is on
// again at the end.
void Renderer::DrawSky(const Mat4& viewProjection, const Vec3& eye, const RenderSettings& settings) {
    // At the far plane, behind everything drawn: the depth test skips covered pixels.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    m_skyProgram->Use();
    ++m_stats.programChanges;
    m_stats.uniformUploads += 9;
    ++m_stats.vertexArrayBinds;
    const Mat4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(m_skyUniforms.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(m_skyUniforms.cameraPosition, 1, glm::value_ptr(eye));
    glUniform3f(m_skyUniforms.top, settings.skyTopColor.r, settings.skyTopColor.g, settings.skyTopColor.b);
    glUniform3f(m_skyUniforms.horizon, settings.skyHorizonColor.r, settings.skyHorizonColor.g,
                settings.skyHorizonColor.b);
    glUniform3f(m_skyUniforms.bottom, settings.skyBottomColor.r, settings.skyBottomColor.g, settings.skyBottomColor.b);
    const Light* sun = m_picture.Scene().DirectionalLight();
    // Without a sun, or with size 0, direction and colour are zero and the cosine is 1, an angle
    // of zero. Otherwise the radius is passed as its cosine, about 0.9994 for 2°, and radii above
    // 30° count as 30°. The direction is reversed to point at the light.
    const bool disc = sun && settings.sunSize > 0.0f;
    const Vec3 towardSun = disc ? -glm::normalize(sun->Direction()) : Vec3(0.0f);
    const Vec3 sunColor = disc ? Vec3(sun->color) * std::max(sun->intensity, 0.0f) : Vec3(0.0f);
    glUniform3fv(m_skyUniforms.sunDirection, 1, glm::value_ptr(towardSun));
    glUniform3fv(m_skyUniforms.sunColor, 1, glm::value_ptr(sunColor));
    glUniform1f(m_skyUniforms.sunSize, disc ? std::cos(glm::radians(std::min(settings.sunSize, 30.0f))) : 1.0f);
    const float haze = settings.fog ? std::clamp(settings.hazeHeight, 0.0f, 1.0f) : 0.0f;
    glUniform4f(m_skyUniforms.haze, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b, haze);
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++m_stats.drawCalls;
    glDepthMask(GL_TRUE);
}

void Renderer::DrawMeshes(const Mat4& viewProjection, const Vec3& eye, const RenderSettings& settings,
                          bool gradientSky) {
    if (m_queue.Empty()) {
        if (gradientSky) DrawSky(viewProjection, eye, settings);
        return;
    }

    ++m_pass;
    const MeshPass pass{viewProjection, eye, &settings};
    SetMeshDepthAndCulling();
    glActiveTexture(GL_TEXTURE0);

    // No GL object is expected to have the name ~0, so the first draw binds what it needs. The
    // records are local because particles, UI and other cameras change the bindings between
    // passes.
    unsigned int boundTexture = ~0u;
    unsigned int boundDetail = ~0u;
    const Material* boundLayers = nullptr;  // units 2 to 4 hold its layers (nothing else uses them)
    unsigned int boundVao = ~0u;
    MeshVariant* bound = nullptr;
    // Draws `copies` entries from `at` on: one alone, or copies of one mesh instanced.
    auto draw = [&](const QueuedMesh& queued, const QueuedMesh* at = nullptr, uint32_t copies = 1) {
        const MeshDraw& item = *queued.draw;
        // Copies need a program that reads matrices and colour per instance, so the instancing bit
        // is added here. An entry whose program failed to build is left out.
        MeshVariant* variant = MeshVariantFor(queued.variant | (copies > 1 ? shaders::kMeshInstanced : 0u));
        if (!variant) return;
        if (variant != bound) {
            UseMeshVariant(*variant, pass);
            bound = variant;
        }
        const MeshUniforms& u = variant->uniforms;
        if (queued.variant & shaders::kMeshPointLights) {
            // Only the lights that reach the object: small objects loop over few.
            m_queue.LightsOn(queued, m_lights);
            // The record is kept per variant because each program has its own uniforms; neighbours
            // lit by the same lights upload them once.
            if (m_lights != variant->uploadedLights) {
                UploadLights(u, m_lights);
                variant->uploadedLights = m_lights;
            }
        }
        const GpuResources::MeshBuffers& buffers = m_gpu->MeshOf(*queued.mesh);
        const Material& material = *item.material;
        if (queued.variant & shaders::kMeshTextured) {
            const unsigned int texture = m_gpu->TextureOf(material.mainTexture.Shared());
            if (texture != boundTexture) {
                glBindTexture(GL_TEXTURE_2D, texture);
                ++m_stats.textureBinds;
                boundTexture = texture;
            }
        }
        if ((queued.variant & shaders::kMeshSplat) && &material != boundLayers) {
            BindLayers(material);
            boundLayers = &material;
        }
        if (queued.variant & shaders::kMeshDetail) {
            const unsigned int detail = m_gpu->TextureOf(material.detailTexture.Shared());
            if (detail != boundDetail) {
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, detail);
                ++m_stats.textureBinds;
                // The main texture is bound without selecting a unit, so unit 0 has to be active
                // again after each detour.
                glActiveTexture(GL_TEXTURE0);
                boundDetail = detail;
            }
        }
        if (buffers.vao != boundVao) {
            glBindVertexArray(buffers.vao);
            ++m_stats.vertexArrayBinds;
            boundVao = buffers.vao;
        }
        // What the variant was last given stays: parts of one mesh, and meshes of one
        // material, upload only what changed.
        if (copies == 1 && variant->uploadedDraw != &item) {
            // The inverse transpose keeps normals at right angles to the surface under uneven
            // scaling: a model stretched by (2, 1, 1) scales normals by (0.5, 1, 1). Copies carry
            // both matrices in the instance buffer instead.
            const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
            glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(item.model));
            glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
            m_stats.uniformUploads += 2;
            variant->uploadedDraw = &item;
        }
        if (variant->uploadedMaterial != &material) {
            glUniform4fv(u.color, 1, glm::value_ptr(material.color));
            glUniform4f(u.textureTransform, material.textureScale.x, material.textureScale.y,
                        material.textureOffset.x, material.textureOffset.y);
            glUniform1f(u.worldTile, material.worldTileSize);
            glUniform1f(u.detailScale, material.detailScale);
            m_stats.uniformUploads += 4;
            variant->uploadedMaterial = &material;
        }
        // Copies are drawn from the start of the index buffer with its full count; the section
        // applies to single draws only.
        if (copies > 1) {
            DrawCopies(at, copies, buffers.indexCount);
            return;
        }
        // GL wants a byte offset: a section starting at index 300 begins at byte 1200.
        const auto first = static_cast<uintptr_t>(queued.section.firstIndex) * sizeof(uint32_t);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(queued.section.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(first));
        ++m_stats.drawCalls;
        ++m_stats.meshesDrawn;
        HandOver();
    };

    SetMeshBlending(false);
    // The entry leading a group holds the number of copies and those after it hold 0, so a group
    // of three reads 3, 0, 0. It becomes one instanced draw or, if that program does not build,
    // three single draws of list[i] to list[i + 2]. The group must therefore stay side by side in
    // the list.
    auto drawList = [&](const std::vector<QueuedMesh>& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            const QueuedMesh& queued = list[i];
            if (queued.copies == 0) continue;  // drawn with the entry that leads its copies
            if (queued.copies > 1 && MeshVariantFor(queued.variant | shaders::kMeshInstanced)) {
                draw(queued, &queued, queued.copies);
            } else {
                for (uint32_t c = 0; c < queued.copies; ++c) draw(list[i + c]);
            }
        }
    };
    drawList(m_queue.Opaque());
    HandOver(true);  // the opaque world is shaded while particles and the UI are built
    // After the opaque meshes, so that only pixels they left free are shaded, and before the
    // blended ones, which have to mix with the sky behind them.
    if (gradientSky) {
        DrawSky(viewProjection, eye, settings);
        // The sky took the program and the vertex array.
        glEnable(GL_CULL_FACE);
        // The next draw must select both again. Uniforms uploaded in this pass stay in their
        // programs, and the texture records still hold, as the sky binds no texture.
        bound = nullptr;
        boundVao = ~0u;
    }
    if (!m_queue.Blended().empty()) {
        SetMeshBlending(true);
        drawList(m_queue.Blended());
        SetMeshBlending(false);
    }
}

// Writes one Instance per copy and draws them all in one call. Matrices and colour come from each
// entry, so copies may differ in them; textures and the other material values are those already
// set from the first entry.
void Renderer::DrawCopies(const QueuedMesh* first, uint32_t copies, int indexCount) {
    // The mesh's vertex array is bound: its instance attributes read this pass's copies.
    m_instances.clear();
    for (uint32_t c = 0; c < copies; ++c) {
        const Mat4& model = first[c].draw->model;
        m_instances.push_back({model, glm::inverseTranspose(glm::mat3(model)), first[c].draw->material->color});
    }
    DrawInstances(indexCount);
    ++m_stats.drawCalls;
    m_stats.meshesDrawn += static_cast<int>(copies);
    HandOver();
}

// Describes an Instance to the vertex array the caller has bound. A matrix takes one location per
// column: 4 to 7 for the model matrix, 8 to 10 for the normal matrix, then 11 for the colour. The
// mesh shader's inputs have to match. A divisor of 1 moves on once per copy instead of once per
// vertex.
void Renderer::AddInstanceAttributes() {
    // Set once and left on. Switching them on and off around each instanced draw made
    // Mesa's software rasteriser compile the draws' vertex fetch again for the vertex
    // array's changed layout, for the plain draws too: a first draw in play compiled
    // (40 to 270 ms) what the warm-up had compiled. A variant without copies reads none
    // of them.
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    for (GLuint column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(4 + column);
        glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offsetof(Instance, model) + column * sizeof(Vec4)));
        glVertexAttribDivisor(4 + column, 1);
    }
    for (GLuint column = 0; column < 3; ++column) {
        glEnableVertexAttribArray(8 + column);
        glVertexAttribPointer(8 + column, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offsetof(Instance, normalMatrix) + column * sizeof(Vec3)));
        glVertexAttribDivisor(8 + column, 1);
    }
    glEnableVertexAttribArray(11);
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, color)));
    glVertexAttribDivisor(11, 1);
}

void Renderer::DrawInstances(int indexCount) {
    // Orphaned each time: the driver need not wait for the previous draw.
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instances.size() * sizeof(Instance)), m_instances.data(),
                 GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(m_instances.size()));
}

// Flushes so that the rasteriser's threads can start on the draws while the CPU prepares more;
// with other drivers it does nothing. Unless now is set, it waits until kDrawsPerHandOver draws
// have gathered since the last flush.
void Renderer::HandOver(bool now) {
    if (!m_softwareRasteriser) return;
    if (!now && m_stats.drawCalls - m_drawsHandedOver < kDrawsPerHandOver) return;
    glFlush();
    m_drawsHandedOver = m_stats.drawCalls;
    ++m_stats.handOvers;
}

void Renderer::BindLayers(const Material& material) {
    for (int layer = 0; layer < 3; ++layer) {
        glActiveTexture(GL_TEXTURE2 + layer);
        glBindTexture(GL_TEXTURE_2D, m_gpu->TextureOf(material.splatTextures[layer].Shared()));
    }
    glActiveTexture(GL_TEXTURE0);
    m_stats.textureBinds += 3;
}

// Packs the lights into fixed arrays and uploads each array in one call. Lights beyond
// kMaxPointLights are dropped from the end of the list. Spots go behind point lights: spot A,
// point B, spot C become B, A, C with spotFirst 1. With no lights only the two counts are sent,
// and the arrays in the program keep their old values.
void Renderer::UploadLights(const MeshUniforms& u, const std::vector<const RenderScene::LocalLight*>& lights) {
    std::array<Vec4, RenderScene::kMaxPointLights> positionRange{};
    std::array<Vec3, RenderScene::kMaxPointLights> colors{};
    std::array<Vec4, RenderScene::kMaxPointLights> spotDirection{};
    std::array<Vec2, RenderScene::kMaxPointLights> spotCone{};
    const size_t count = std::min(lights.size(), static_cast<size_t>(RenderScene::kMaxPointLights));
    // Point lights first, then spots: the shader works out a cone for the spots alone.
    size_t slot = 0;
    auto put = [&](const RenderScene::LocalLight& local) {
        const Light& light = *local.light;
        const float range = std::max(light.range, 1e-3f);
        // The fourth component is the inverse square of the range, 0.01 for a range of 10. The
        // lower limit on the range avoids a division by zero.
        positionRange[slot] = Vec4(local.position, 1.0f / (range * range));
        colors[slot] = Vec3(light.color) * light.intensity * local.weight;
        spotCone[slot] = Vec2(0.0f, 1.0f);  // a point light: the whole sphere
        if (light.type == LightType::Spot) {
            // Full inside the inner cone, fading over the outer fifth of the angle.
            const float half = glm::radians(std::clamp(light.spotAngle, 1.0f, 179.0f) * 0.5f);
            // Scale and offset describe a line over the cosine of the angle to the axis, 0 at the
            // outer edge and 1 at the inner one. A spot angle of 60° has edges at 30° and 24°,
            // with cosines 0.8660 and 0.9135: scale about 21.0, offset about −18.2. The pair (0,
            // 1) of a point light gives 1 at any angle.
            const float outer = std::cos(half), inner = std::cos(half * 0.8f);
            const float scale = 1.0f / std::max(inner - outer, 1e-4f);
            spotDirection[slot] = Vec4(-glm::normalize(light.Direction()), 0.0f);
            spotCone[slot] = Vec2(scale, -outer * scale);
        }
        ++slot;
    };
    for (size_t i = 0; i < count; ++i)
        if (lights[i]->light->type != LightType::Spot) put(*lights[i]);
    const size_t spotFirst = slot;
    for (size_t i = 0; i < count; ++i)
        if (lights[i]->light->type == LightType::Spot) put(*lights[i]);
    glUniform1i(u.pointCount, static_cast<int>(count));
    glUniform1i(u.spotFirst, static_cast<int>(spotFirst));
    m_stats.uniformUploads += 2;
    if (count == 0) return;
    m_stats.uniformUploads += 4;
    const auto n = static_cast<GLsizei>(count);
    glUniform4fv(u.pointPositionRange, n, glm::value_ptr(positionRange[0]));
    glUniform3fv(u.pointColor, n, glm::value_ptr(colors[0]));
    glUniform4fv(u.spotDirection, n, glm::value_ptr(spotDirection[0]));
    glUniform2fv(u.spotCone, n, glm::value_ptr(spotCone[0]));
}

// Turns particles into quads facing the camera and draws them in as few calls as their order
// allows. Each system is culled, sorted and appended to a shared vertex list, which is drawn when
// the blend mode or texture changes and once more at the end. Systems keep their gathered order;
// sorting by depth happens only within a system.
void Renderer::DrawParticles(const Camera& camera, const Mat4& view, const Mat4& viewProjection, const Vec3& eye,
                             const RenderSettings& settings) {
    bool programSet = false;
    // The camera's right and up axes in world space: rows of the view rotation.
    const Vec3 right(view[0][0], view[1][0], view[2][0]);
    const Vec3 up(view[0][1], view[1][1], view[2][1]);
    const Vec3 forward(view[0][2], view[1][2], view[2][2]);
    // Systems drawn alike (blend and texture) one after another share one call: their
    // quads go into the stream in the same order as they would be drawn one by one.
    m_particleVertices.clear();
    const ParticleDraw* batch = nullptr;
    auto drawBatch = [&] {
        if (!batch || m_particleVertices.empty()) return;
        const size_t quads = m_particleVertices.size() / 4;
        EnsureQuadIndices(quads);
        // State is set up by the first batch that has something to draw, so a camera without
        // visible particles changes nothing. If the program is missing, the quads are dropped, or
        // they would pile up in the next batch.
        if (!programSet) {
            if (!BeginParticles(viewProjection, eye, settings)) {
                m_particleVertices.clear();
                return;
            }
            programSet = true;
        }
        const bool additive = batch->blend == ParticleBlend::Additive;
        SetParticleBlending(additive);
        glUniform1f(m_particleUniforms.additive, additive ? 1.0f : 0.0f);
        glUniform1f(m_particleUniforms.textured, batch->texture ? 1.0f : 0.0f);
        glBindTexture(GL_TEXTURE_2D, batch->texture ? m_gpu->TextureOf(batch->texture->Shared()) : m_gpu->White());

        glBindVertexArray(m_streamVao);
        m_stats.uniformUploads += 2;
        ++m_stats.textureBinds;
        ++m_stats.vertexArrayBinds;
        glBindBuffer(GL_ARRAY_BUFFER, m_streamBuffer);
        // Orphaned each time: the driver need not wait for the previous draw.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_particleVertices.size() * sizeof(ColorVertex)),
                     m_particleVertices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
        ++m_stats.drawCalls;
        m_stats.particlesDrawn += static_cast<int>(quads);
        m_particleVertices.clear();
    };
    for (const ParticleDraw& system : m_picture.Scene().ParticleSystems()) {
        const auto& particles = system.system->Particles();
        if (particles.empty() || !camera.SeesLayer(system.layer)) continue;
        const ParticleSystem::Box& box = system.system->Bounds();
        // The box becomes a bounding sphere, enlarged by the largest axis scale, so the system's
        // rotation does not matter. An empty box does not count as out of view.
        const Vec3 boxCenter = (box.min + box.max) * 0.5f;
        if (!box.Empty() && !m_queue.Frustum().Touches(Vec3(system.toWorld * Vec4(boxCenter, 1.0f)),
                                                       glm::length(box.max - boxCenter) * system.scale))
            continue;  // the whole system is out of view
        const bool additive = system.blend == ParticleBlend::Additive;

        m_particleOrder.clear();
        for (uint32_t i = 0; i < particles.size(); ++i) {
            const Vec3 world = Vec3(system.toWorld * Vec4(particles[i].position, 1.0f));
            const float depth = glm::dot(world - eye, forward);
            if (depth <= 0.0f) continue;  // behind the camera
            m_particleOrder.emplace_back(depth, i);
        }
        if (m_particleOrder.empty()) continue;
        // Blended particles farthest first; added light needs no order.
        if (!additive)
            std::sort(m_particleOrder.begin(), m_particleOrder.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });

        auto textureOf = [](const ParticleDraw& draw) { return draw.texture ? draw.texture->Get() : nullptr; };
        // batch still points at the earlier system here. Its blend mode and texture belong to the
        // vertices gathered so far, so they must be drawn before batch moves on.
        if (batch && (batch->blend != system.blend || textureOf(*batch) != textureOf(system))) drawBatch();
        batch = &system;
        for (const auto& [depth, index] : m_particleOrder) {
            const ParticleSystem::Particle& particle = particles[index];
            const Vec3 center = Vec3(system.toWorld * Vec4(particle.position, 1.0f));
            const Vec3 r = right * (particle.size * 0.5f), u = up * (particle.size * 0.5f);
            const Color color = particle.color;
            // Corners run around the quad from the lower left, as the shared indices expect (0, 1,
            // 2 and 0, 2, 3). A particle of size 2 reaches one unit to each side.
            m_particleVertices.push_back({center - r - u, {0, 0}, color});
            m_particleVertices.push_back({center + r - u, {1, 0}, color});
            m_particleVertices.push_back({center + r + u, {1, 1}, color});
            m_particleVertices.push_back({center - r + u, {0, 1}, color});
        }
    }
    drawBatch();
    if (programSet) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

// Makes the draws that the scenes and templates will need once ahead of play, since a driver may
// compile only at the first draw. DrawFrame calls it with the target bound and clears afterwards.
// The pending flag is dropped first, so a request is used up even on an early return.
void Renderer::WarmUp() {
    m_warmUpPending = false;
    const Engine* engine = Engine::TryCurrent();
    if (!engine) return;
    const auto start = std::chrono::steady_clock::now();
    ShaderWarmUp warmUp;
    for (const Scene* scene : {&engine->LoadedScene(), &engine->PersistentScene()})
        for (int i = 0; i < scene->RootCount(); ++i) warmUp.AddTree(scene->Root(i), false);
    // Only templates something holds besides the cache (a spawner's, a weapon's, another
    // template's field) can still be copied in: those a scene file copied at load show as
    // its own surfaces. The cache forgets the others when a scene replaces the loaded one;
    // a scene loaded beside it leaves its placed templates there until then.
    for (const auto& [path, loaded] : engine->Templates().Loaded())
        if (loaded.use_count() > 1) warmUp.AddTree(loaded->Root(), true);
    const RenderSettings* settings = m_picture.Scene().Settings();
    warmUp.Finish(settings ? settings->fog : m_defaults.fog);
    if (!warmUp.ForeseesLaterDraws()) return;  // the menu: all it draws shows on its first frame

    const int builtBefore = m_stats.programsBuilt;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // One pixel is enough for the draws to happen. The old viewport is put back below, because
    // DrawFrame has already set it for the world.
    glViewport(0, 0, 1, 1);
    WarmUpMeshDraws(warmUp.Meshes());
    WarmUpParticleDraws(warmUp.Particles());
    SetMeshBlending(false);
    glBindVertexArray(0);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char line[160];
    std::snprintf(line, sizeof line, "Renderer: shaders warmed up in %.0f ms (%d draws, %d programs built)",
                  seconds * 1000.0, m_stats.warmUpDraws, m_stats.programsBuilt - builtBefore);
    Log::Info(line);
}

// Uses the same helpers as the real draws, so the driver meets the same culling, blending,
// textures and vertex arrays. Camera and material uniforms are not set, and the variant's pass
// number is left alone, so its next real use uploads them.
void Renderer::WarmUpMeshDraws(const std::vector<WarmUpMesh>& meshes) {
    SetMeshDepthAndCulling();
    // Two copies at the origin: an instanced draw reads its attributes as in play.
    m_instances.assign(2, Instance{Mat4(1.0f), glm::mat3(1.0f), Color(1.0f)});
    for (const WarmUpMesh& draw : meshes) {
        MeshVariant* variant = MeshVariantFor(draw.variant);
        if (!variant) continue;
        variant->program->Use();
        const Material& material = *draw.material;
        // The driver compiles for the formats and sampling of the textures bound.
        if (draw.variant & shaders::kMeshTextured) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, m_gpu->TextureOf(material.mainTexture.Shared()));
        }
        if (draw.variant & shaders::kMeshDetail) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, m_gpu->TextureOf(material.detailTexture.Shared()));
            glActiveTexture(GL_TEXTURE0);
        }
        if (draw.variant & shaders::kMeshSplat) BindLayers(material);
        SetMeshBlending(draw.blended);
        const GpuResources::MeshBuffers& buffers = m_gpu->MeshOf(draw.mesh);
        glBindVertexArray(buffers.vao);
        // One triangle: the compiling is the point, not the pixels.
        const int indices = std::min(buffers.indexCount, 3);
        if (draw.variant & shaders::kMeshInstanced) DrawInstances(indices);
        else glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr);
        ++m_stats.warmUpDraws;
    }
}

void Renderer::WarmUpParticleDraws(const std::vector<WarmUpParticles>& systems) {
    if (systems.empty() || !BeginParticles(Mat4(1.0f), Vec3(0.0f), m_defaults)) return;
    m_particleVertices.assign(4, ColorVertex{Vec3(0.0f), Vec2(0.0f), Color(1.0f)});
    // Has to come before the vertex array is bound, because growing the indices ends with none
    // bound.
    EnsureQuadIndices(1);
    glBindVertexArray(m_streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_streamBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_particleVertices.size() * sizeof(ColorVertex)),
                 m_particleVertices.data(), GL_STREAM_DRAW);
    m_particleVertices.clear();
    for (const WarmUpParticles& system : systems) {
        SetParticleBlending(system.blend == ParticleBlend::Additive);
        glBindTexture(GL_TEXTURE_2D, system.texture ? m_gpu->TextureOf(system.texture) : m_gpu->White());
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        ++m_stats.warmUpDraws;
    }
}

// As with mesh variants, a failure is logged once and remembered, so later frames skip particles
// without compiling again.
bool Renderer::ParticleProgramReady() {
    if (m_particleProgram) return true;
    if (m_particleProgramFailed) return false;
    auto program = ShaderProgram::Build("particle", shaders::kParticleVertex, shaders::kParticleFragment);
    if (!program) {
        Log::Error("Renderer: " + program.ErrorText() + "; particles are not drawn");
        m_particleProgramFailed = true;
        return false;
    }
    m_particleProgram = std::move(program.Value());
    ++m_stats.programsBuilt;
    const ShaderProgram& particle = *m_particleProgram;
    m_particleUniforms = {particle.Uniform("uViewProjection"), particle.Uniform("uTexture"),
                          particle.Uniform("uTextured"),       particle.Uniform("uAdditive"),
                          particle.Uniform("uCameraPosition"), particle.Uniform("uFog"),
                          particle.Uniform("uFogColor")};
    return true;
}

// Sets program, uniforms and state for particles; blend factors, texture and vertex array are left
// to the caller. Depth is tested but not written, so the world hides particles while they do not
// cut into each other. The caller has to restore blending and the depth mask afterwards.
bool Renderer::BeginParticles(const Mat4& viewProjection, const Vec3& eye, const RenderSettings& settings) {
    if (!ParticleProgramReady()) return false;
    m_particleProgram->Use();
    glUniformMatrix4fv(m_particleUniforms.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(m_particleUniforms.cameraPosition, 1, glm::value_ptr(eye));
    glUniform1i(m_particleUniforms.texture, 0);
    SetFog(m_particleUniforms.fog, m_particleUniforms.fogColor, settings);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    ++m_stats.programChanges;
    m_stats.uniformUploads += 5;
    return true;
}

// Puts the whole UI into one vertex buffer and makes one draw per run of quads with the same
// texture and alpha flag. Only neighbours are joined, because later quads must land on top of
// earlier ones: textures A, A, B, A give three batches, starting at quads 0, 2 and 3. A missing or
// empty list changes nothing.
void Renderer::DrawUi(const UiDrawList* list, int width, int height) {
    if (!list || list->quads.empty()) return;

    m_uiVertices.clear();
    m_uiBatches.clear();
    for (size_t q = 0; q < list->quads.size(); ++q) {
        const UiQuad& quad = list->quads[q];
        const unsigned int texture = m_gpu->UiTextureOf(quad.texture);
        const bool alphaOnly = quad.texture && quad.alphaOnly;
        if (m_uiBatches.empty() || m_uiBatches.back().texture != texture || m_uiBatches.back().alphaOnly != alphaOnly)
            m_uiBatches.push_back({texture, alphaOnly, static_cast<int>(q), 0});
        ++m_uiBatches.back().quadCount;
        for (int c = 0; c < 4; ++c) m_uiVertices.push_back({quad.corners[c], quad.uv[c], quad.color});
    }
    EnsureQuadIndices(list->quads.size());

    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_uiProgram->Use();
    // Quads are laid out for the list's size; drawn stretched over the window.
    const float layoutWidth = list->width > 0 ? static_cast<float>(list->width) : static_cast<float>(width);
    const float layoutHeight = list->height > 0 ? static_cast<float>(list->height) : static_cast<float>(height);
    // A list laid out for 1920 × 1080 keeps its units in a window of 1280 × 720, where a quad 192
    // wide covers 128 pixels.
    glUniform2f(m_uiUniforms.screen, layoutWidth, layoutHeight);
    glUniform1i(m_uiUniforms.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_uiVao);
    ++m_stats.programChanges;
    m_stats.uniformUploads += 2;
    ++m_stats.vertexArrayBinds;
    glBindBuffer(GL_ARRAY_BUFFER, m_uiBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uiVertices.size() * sizeof(UiVertex)), m_uiVertices.data(),
                 GL_STREAM_DRAW);
    for (const UiBatch& batch : m_uiBatches) {
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        glUniform1f(m_uiUniforms.alphaOnly, batch.alphaOnly ? 1.0f : 0.0f);
        ++m_stats.textureBinds;
        ++m_stats.uniformUploads;
        // The offset is in bytes, six indices of four bytes per quad, so quad 2 starts at byte 48.
        glDrawElements(GL_TRIANGLES, batch.quadCount * 6, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstQuad) * 6u * sizeof(uint32_t)));
        ++m_stats.drawCalls;
    }
    m_stats.uiQuads = static_cast<int>(list->quads.size());
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Must run before the frame is presented, as a swap leaves the back buffer undefined. Of five
// rows, 0 and 4 as well as 1 and 3 change places and row 2 stays. A window without area gives an
// empty buffer.
void Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    width = m_window.Width();
    height = m_window.Height();
    const size_t row = static_cast<size_t>(std::max(width, 0)) * 4u;
    rgba.resize(row * static_cast<size_t>(std::max(height, 0)));
    if (rgba.empty()) return;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    CheckGlErrors("reading the back buffer");
    // GL's rows start at the bottom; pictures start at the top.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(height - 1 - y) * row));
    // Blending also writes the target's alpha, so it is set to full to keep the picture opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

Status Renderer::SaveScreenshot(const std::filesystem::path& file) const {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ReadPixels(rgba, width, height);
    return WritePng(file, width, height, rgba);
}

}  // namespace engine
