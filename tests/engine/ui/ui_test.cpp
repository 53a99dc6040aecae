// UI widgets: layout on the canvas, the draw list handed to the renderer, and the
// pointer reaching buttons, sliders, toggles and drop-downs.

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <iterator>
#include <map>
#include <set>

#include "engine/core/input_feed.h"
#include "engine/math/rotation.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/font.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_assets.h"
#include "engine/ui/ui_system.h"
#include "stage.h"
#include "temp_directory.h"

using engine::Input;
using engine::InputFeed;
using engine::SceneObject;
using engine::UiDrawList;
using engine::UiQuad;
using engine::UiSystem;
using engine::Vec2;

namespace {

namespace fs = std::filesystem;

/// Counts what widgets send it through bindings.
class UiTestCounter : public engine::Behaviour {
public:
    // Both record in a form that shows repeats: a binding that runs twice makes the count 2, and
    // `values` keeps the reported numbers in order.
    int clicks = 0;
    std::vector<float> values;
    void Clicked() { ++clicks; }
    void Changed(float value) { values.push_back(value); }
};

// Bindings and scene files refer to the component and its operations by these names. The strings
// in BindTo calls and in the JSON below must match them.
ENGINE_REGISTER(UiTestCounter, engine::Behaviour) {
    r.Operation("Clicked", &UiTestCounter::Clicked).Operation("Changed", &UiTestCounter::Changed);
}

struct Box {
    // Starts inside out, with the low sides at the largest float and the high sides at the lowest,
    // so the first point included sets all four. A box that took in no point stays inside out.
    float left = std::numeric_limits<float>::max();
    float top = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
    float bottom = std::numeric_limits<float>::lowest();
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    Vec2 Center() const { return {(left + right) * 0.5f, (top + bottom) * 0.5f}; }
};

// Screen coordinates run downwards, so the top is the smallest y.
void Include(Box& box, Vec2 point) {
    box.left = std::min(box.left, point.x);
    box.right = std::max(box.right, point.x);
    box.top = std::min(box.top, point.y);
    box.bottom = std::max(box.bottom, point.y);
}

Box BoundsOf(const std::vector<UiQuad>& quads) {
    Box box;
    for (const UiQuad& quad : quads)
        for (const Vec2& corner : quad.corners) Include(box, corner);
    return box;
}

// The coverage of a glyph atlas summed over the texels a quad shows.
int CoverageUnder(const engine::UiTexture& atlas, const UiQuad& quad) {
    // Corners 0 and 2 are opposite, so they span the quad's texels. Rounding matters because uv
    // times width may come out just under a whole number, and plain truncation would then lose or
    // add a column. The loops clamp to the atlas, so a quad outside it sums to 0.
    const int x0 = int(std::lround(quad.uv[0].x * atlas.width)), x1 = int(std::lround(quad.uv[2].x * atlas.width));
    const int y0 = int(std::lround(quad.uv[0].y * atlas.height)), y1 = int(std::lround(quad.uv[2].y * atlas.height));
    int sum = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, atlas.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, atlas.width); ++x)
            sum += atlas.coverage[size_t(y) * size_t(atlas.width) + size_t(x)];
    return sum;
}

// The target is an object, while the component and operation on it are named by text. The object
// passed in must carry a UiTestCounter.
engine::Binding BindTo(SceneObject& target, const char* operation) {
    engine::Binding binding;
    binding.target = &target;
    binding.component = "UiTestCounter";
    binding.operation = operation;
    return binding;
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Input and UI state are static and outlive a test, so they are reset on both sides of it.
        // A 1280 x 720 screen gives a default canvas a scale of 1, which lets the tests give
        // positions and sizes directly in pixels.
        InputFeed::Reset();
        UiSystem::SetScreenSize(1280, 720);
    }
    void TearDown() override { InputFeed::Reset(); }

    SceneObject& MakeCanvas(int sortOrder = 0) {
        SceneObject& object = stage.Create("Canvas");
        object.AddComponent<engine::Canvas>().sortOrder = sortOrder;
        return object;
    }
    /// A rectangle anchored at one point of its parent, pivot at its centre unless told.
    SceneObject& MakeRect(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                          Vec2 pivot = Vec2{0.5f}) {
        SceneObject& object = stage.Create(name, &parent);
        auto& rect = object.AddComponent<engine::RectTransform>();
        // With both anchors at one point, sizeDelta is the whole size of the rectangle. The
        // anchored position counts upwards while the screen counts downwards: y = -65 from the
        // centre of a 720-pixel screen lands at 360 + 65 = 425.
        rect.anchorMin = rect.anchorMax = anchor;
        rect.pivot = pivot;
        rect.anchoredPosition = position;
        rect.sizeDelta = size;
        return object;
    }
    SceneObject& MakeStretched(SceneObject& parent, const std::string& name) {
        SceneObject& object = stage.Create(name, &parent);
        auto& rect = object.AddComponent<engine::RectTransform>();
        // Anchors at opposite corners with a sizeDelta of zero make the rectangle follow its
        // parent's exactly.
        rect.anchorMin = Vec2{0.0f};
        rect.anchorMax = Vec2{1.0f};
        rect.sizeDelta = Vec2{0.0f};
        return object;
    }
    UiTestCounter& MakeCounter() { return stage.Create("Counter").AddComponent<UiTestCounter>(); }
    engine::Button& MakeButton(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size,
                               UiTestCounter& counter) {
        SceneObject& object = MakeRect(parent, name, Vec2{0.5f}, position, size);
        object.AddComponent<engine::Image>();
        auto& button = object.AddComponent<engine::Button>();
        button.onClick.push_back(BindTo(counter.Owner(), "Clicked"));
        return button;
    }
    // Building also runs the layout, so tests call this as well when they only want rectangles
    // brought up to date. The quads are returned by value and stay valid after the next build.
    std::vector<UiQuad> Quads(int width = 1280, int height = 720) { return UiSystem::Build(width, height).quads; }

    void MouseDown(Vec2 at) {
        // The move goes in before the button, so that the press counts at `at` and not at the
        // pointer's former place. The frame then lets the widgets see it. MouseUp keeps the same
        // order.
        InputFeed::MouseMoveEvent(at);
        InputFeed::MouseButtonEvent(engine::MouseButton::Left, true);
        stage.Frames(1);
    }
    void MouseUp(Vec2 at) {
        InputFeed::MouseMoveEvent(at);
        InputFeed::MouseButtonEvent(engine::MouseButton::Left, false);
        stage.Frames(1);
    }
    void Click(Vec2 at) {
        // Press and release fall in separate frames, so the widgets see the button held for one
        // frame before it goes up.
        MouseDown(at);
        MouseUp(at);
    }

    test::Stage stage;
};

/// A throw-away asset directory for scene and asset files.
class UiAssetDirectory {
public:
    UiAssetDirectory() : m_dir("fps-ui-test") {
        // The folders are made up front because the PNG writer used further down opens its file
        // directly and does not create missing directories.
        for (const char* folder : {"scenes", "fonts", "sprites"}) fs::create_directories(Root() / folder);
    }
    const fs::path& Root() const { return m_dir.Path(); }
    void Write(const std::string& name, const std::string& text) const { m_dir.Write(name, text); }

private:
    test::TempDirectory m_dir;
};

TEST(CanvasTest, ScaleBlendsWidthAndHeightRatiosOnALogScale) {
    struct Case {
        const char* what;
        engine::CanvasScaleMode mode;
        float match;
        Vec2 screen;
        float expected;
    };
    // The blended wide case has ratios of 2 in width and 1 in height. Half-way on a log scale is
    // the square root of 2, not 1.5. Portrait gives 0.5625 and 1.78, which cancel to 1. A size of
    // zero has no logarithm to take and must give 1.
    const Case cases[] = {
        {"reference resolution", engine::CanvasScaleMode::ScaleWithScreenSize, 0.5f, {1280, 720}, 1.0f},
        {"twice the reference", engine::CanvasScaleMode::ScaleWithScreenSize, 0.5f, {2560, 1440}, 2.0f},
        {"wide, blended", engine::CanvasScaleMode::ScaleWithScreenSize, 0.5f, {2560, 720}, std::sqrt(2.0f)},
        {"wide, width only", engine::CanvasScaleMode::ScaleWithScreenSize, 0.0f, {2560, 720}, 2.0f},
        {"wide, height only", engine::CanvasScaleMode::ScaleWithScreenSize, 1.0f, {2560, 720}, 1.0f},
        {"portrait", engine::CanvasScaleMode::ScaleWithScreenSize, 0.5f, {720, 1280}, 1.0f},
        {"no window yet", engine::CanvasScaleMode::ScaleWithScreenSize, 0.5f, {0, 0}, 1.0f},
        {"constant pixel size", engine::CanvasScaleMode::ConstantPixelSize, 0.5f, {2560, 1440}, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Canvas canvas;
        canvas.scaleMode = c.mode;
        canvas.matchWidthOrHeight = c.match;
        // Set in each case on purpose: the constant-pixel mode must return it, and the scaling
        // mode must pay it no heed.
        canvas.scaleFactor = 1.5f;
        EXPECT_NEAR(canvas.ScaleFor(c.screen), c.expected, 1e-5f);
    }
}

TEST_F(UiTest, TopRightAnchoredImageStaysInTheTopRightCornerAtEveryWindowSize) {
    SceneObject& canvas = MakeCanvas();
    MakeRect(canvas, "Badge", Vec2{1.0f}, Vec2{0.0f}, {100, 50}, Vec2{1.0f}).AddComponent<engine::Image>();
    for (Vec2 window : {Vec2{1280, 720}, Vec2{1920, 1080}, Vec2{800, 600}, Vec2{720, 1280}}) {
        SCOPED_TRACE(testing::Message() << window.x << "x" << window.y);
        const auto quads = Quads(static_cast<int>(window.x), static_cast<int>(window.y));
        ASSERT_EQ(quads.size(), 1u);
        // The blend at one half equals the square root of the product of both ratios. For 800 x
        // 600 that is sqrt(0.625 * 0.833) = 0.72, so the badge is about 72 pixels wide.
        const float scale = std::sqrt(window.x / 1280.0f * window.y / 720.0f);
        const Box box = BoundsOf(quads);
        EXPECT_NEAR(box.right, window.x, 1e-2f);
        // Anchor and pivot are both (1, 1), the top right, because anchors count upwards. On the
        // screen that is the right edge and y = 0.
        EXPECT_NEAR(box.top, 0.0f, 1e-2f);
        EXPECT_NEAR(box.Width(), 100.0f * scale, 1e-2f);
        EXPECT_NEAR(box.Height(), 50.0f * scale, 1e-2f);
    }
}

TEST_F(UiTest, CornersIncludeTheRotationAndScaleOfAncestors) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& turned = stage.Create("Turned", &canvas);  // no RectTransform: covers the canvas
    turned.GetTransform().SetLocalRotation(engine::FromEuler({0, 0, 90}));
    turned.GetTransform().SetLocalScale({2, 2, 1});
    // The 100 x 50 panel is doubled by its parent to 200 x 100, and the quarter turn swaps the
    // sides to 100 x 200. The centre stays put because the parent turns about the middle of the
    // canvas.
    SceneObject& panel = MakeRect(turned, "Panel", Vec2{0.5f}, Vec2{0.0f}, {100, 50});
    panel.AddComponent<engine::Image>();

    const auto corners = panel.GetComponent<engine::RectTransform>()->ScreenCorners();
    Box box;
    for (Vec2 corner : corners) Include(box, corner);
    EXPECT_NEAR(box.Width(), 100.0f, 1e-3f);
    EXPECT_NEAR(box.Height(), 200.0f, 1e-3f);
    EXPECT_NEAR(box.Center().x, 640.0f, 1e-3f);
    EXPECT_NEAR(box.Center().y, 360.0f, 1e-3f);
    // The pointer follows the turned rectangle, not the unturned one.
    EXPECT_EQ(UiSystem::Raycast({640, 360 + 90}), &panel);
    // The turned panel reaches 100 pixels up and down but 50 to the sides, so 90 to the right is
    // off it. Unturned it would reach 100 sideways and this point would be a hit.
    EXPECT_EQ(UiSystem::Raycast({640 + 90, 360}), nullptr);
}

// Guards against a faded-out full-screen image being blended over every pixel for nothing.
TEST_F(UiTest, ImageOfNoOpacityDrawsNothingButStillTakesThePointer) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& flash = MakeStretched(canvas, "Flash");
    auto& image = flash.AddComponent<engine::Image>();
    image.raycastTarget = true;
    // NaN is among them because it compares false with everything: a test for alpha <= 0 would let
    // it through to be drawn.
    for (float alpha : {0.0f, -0.5f, std::nanf("")}) {
        SCOPED_TRACE(alpha);
        image.color = engine::Color(1.0f, 0.0f, 0.0f, alpha);
        EXPECT_TRUE(Quads().empty());
        EXPECT_EQ(UiSystem::Raycast({640, 360}), &flash);
    }
    // The cut-off must sit at zero and not at some faint value, so one percent still makes a quad.
    image.color.a = 0.01f;
    EXPECT_EQ(Quads().size(), 1u);
}

TEST_F(UiTest, TextGlyphsLieInTheirRectangleAsAligned) {
    struct Case {
        engine::TextAnchor alignment;
        int column;  // 0 left, 1 centre, 2 right
        int row;     // 0 top, 1 middle, 2 bottom
    };
    const Case cases[] = {
        {engine::TextAnchor::UpperLeft, 0, 0},
        {engine::TextAnchor::MiddleCenter, 1, 1},
        {engine::TextAnchor::LowerRight, 2, 2},
    };
    SceneObject& canvas = MakeCanvas();
    auto& text = MakeRect(canvas, "Label", Vec2{0.5f}, Vec2{0.0f}, {400, 100}).AddComponent<engine::Text>();
    text.text = "Hello";
    text.fontSize = 32;
    // The 400 x 100 label centred on the screen: 640 minus and plus 200, and 360 minus and plus
    // 50.
    const Box rect{440, 310, 840, 410};
    const float slack = 0.35f * text.fontSize;  // side bearings, ascender and descender room
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        text.alignment = c.alignment;
        const auto quads = Quads();
        ASSERT_EQ(quads.size(), 5u);
        for (size_t i = 0; i < quads.size(); ++i) {
            EXPECT_TRUE(quads[i].alphaOnly);
            EXPECT_EQ(quads[i].texture, quads[0].texture);
            // Quads come in reading order, each starting to the right of the one before. Other
            // tests rely on this when they match quads to letters by index.
            if (i > 0) { EXPECT_GT(quads[i].corners[0].x, quads[i - 1].corners[0].x); }
        }
        const Box box = BoundsOf(quads);
        EXPECT_GE(box.left, rect.left);
        EXPECT_LE(box.right, rect.right);
        EXPECT_GE(box.top, rect.top);
        EXPECT_LE(box.bottom, rect.bottom);
        if (c.column == 0) { EXPECT_LT(box.left - rect.left, slack); }
        if (c.column == 1) { EXPECT_NEAR(box.Center().x, 640.0f, 3.0f); }
        if (c.column == 2) { EXPECT_LT(rect.right - box.right, slack); }
        if (c.row == 0) { EXPECT_LT(box.top - rect.top, slack); }
        // The looser bound, 8 pixels at size 32, is there because the box of the drawn glyphs is
        // not the line's box: "Hello" has no descender, so its visible middle is a little off the
        // line's.
        if (c.row == 1) { EXPECT_NEAR(box.Center().y, 360.0f, 0.25f * text.fontSize); }
        if (c.row == 2) { EXPECT_LT(rect.bottom - box.bottom, slack); }
    }

    // The glyphs sample real coverage from the atlas.
    const UiQuad glyph = Quads()[0];
    // The quad was copied out of a temporary list, and its own texture pointer is what leads to
    // the atlas here.
    const engine::UiTexture& atlas = *glyph.texture;
    int covered = 0;
    for (int y = static_cast<int>(glyph.uv[0].y * atlas.height); y < static_cast<int>(glyph.uv[2].y * atlas.height); ++y)
        for (int x = static_cast<int>(glyph.uv[0].x * atlas.width); x < static_cast<int>(glyph.uv[2].x * atlas.width); ++x)
            covered += atlas.coverage[static_cast<size_t>(y * atlas.width + x)] > 0;
    EXPECT_GT(covered, 10);
}

TEST_F(UiTest, TextDecodesUtf8BreaksLinesAndFits) {
    struct Case {
        const char* what;
        const char* text;
        size_t glyphs;
        int lines;
    };
    const Case cases[] = {
        {"ascii", "Hello", 5, 1},
        {"latin-1 in utf-8", "Gr\xc3\xbc\xc3\x9f" "e", 5, 1},
        {"spaces draw nothing", "a b", 2, 1},
        {"malformed byte shows a stand-in", "\xffZ", 2, 1},
        {"line break", "Ab\ncd", 4, 2},
        {"empty", "", 0, 0},
    };
    SceneObject& canvas = MakeCanvas();
    auto& text = MakeRect(canvas, "Label", Vec2{0.5f}, Vec2{0.0f}, {600, 200}).AddComponent<engine::Text>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text.text = c.text;
        const auto quads = Quads();
        EXPECT_EQ(quads.size(), c.glyphs);
        std::vector<float> baselines;
        // Lines are counted by glyph tops. Tops within 20 pixels of a known one belong to the same
        // line, since a capital and a small letter on one line differ by less than the step to the
        // next line.
        for (const UiQuad& quad : quads)
            if (std::none_of(baselines.begin(), baselines.end(), [&](float b) { return std::abs(b - quad.corners[0].y) < 20; }))
                baselines.push_back(quad.corners[0].y);
        EXPECT_EQ(static_cast<int>(baselines.size()), c.lines);
    }

    // Wrapping keeps words inside the width; best fit shrinks the text into the height.
    text.text = "one two three four five six";
    text.fontSize = 40;
    // A width of 200 about the centre spans 540 to 740. The height of 300 leaves room for several
    // lines, and a result taller than 80 shows that the 40-pixel text did wrap.
    text.GetComponent<engine::RectTransform>()->sizeDelta = {200, 300};
    text.wrap = true;
    Box box = BoundsOf(Quads());
    EXPECT_LE(box.right, 740.0f);
    EXPECT_GT(box.Height(), 80.0f);
    // Now the height is too small for the wrapped text at size 40: 60 pixels, from 330 to 390. The
    // size must be brought down within the given limits until all four sides fit.
    text.GetComponent<engine::RectTransform>()->sizeDelta = {200, 60};
    text.bestFit = true;
    text.minFontSize = 4;
    text.maxFontSize = 60;
    box = BoundsOf(Quads());
    EXPECT_GE(box.left, 540.0f);
    EXPECT_LE(box.right, 740.0f);
    EXPECT_GE(box.top, 330.0f);
    EXPECT_LE(box.bottom, 390.0f);
}

TEST_F(UiTest, GlyphAtlasIsRebakedOnlyWhenTextNeedsAGlyphItLacks) {
    SceneObject& canvas = MakeCanvas();
    auto& text = MakeRect(canvas, "Label", Vec2{0.5f}, Vec2{0.0f}, {600, 200}).AddComponent<engine::Text>();
    text.text = "Hello";
    // The pointer is kept so that later builds can be compared with it: new glyphs must change the
    // texture in place and raise its version, not put another texture in its stead.
    const auto atlas = Quads()[0].texture;
    uint64_t version = atlas->version;
    Quads();
    EXPECT_EQ(atlas->version, version);
    struct Case {
        const char* what;
        const char* text;
        size_t quads;
        bool rebaked;
    };
    // The order counts, since the atlas and `version` carry over from case to case. "lol" uses
    // letters that "Hello" already brought in. Each of the other two asks for a character not
    // baked by then.
    const Case cases[] = {
        {"letters already there", "lol", 3, false},
        {"Latin-1, from another block of the face", "\xc3\xa9t\xc3\xa9", 3, true},
        {"Greek capital omega with ASCII", "\xce\xa9hm", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text.text = c.text;
        const auto quads = Quads();
        ASSERT_EQ(quads.size(), c.quads);
        EXPECT_EQ(quads[0].texture, atlas);
        EXPECT_EQ(atlas->version > version, c.rebaked);
        version = atlas->version;
        // Every glyph drawn shows coverage where its box lies in the texture.
        for (const UiQuad& quad : quads) EXPECT_GT(CoverageUnder(*atlas, quad), 0);
        // A second build of the same text must find its glyphs and leave the version alone;
        // otherwise the atlas would be baked anew on each frame.
        Quads();
        EXPECT_EQ(atlas->version, version);
    }
}

// Guards the layout's second pass: a text that adds glyphs to an atlas moves the glyphs
// an earlier text of that size placed, which must be placed again where they now are.
TEST_F(UiTest, TextsThatAddGlyphsToAnAtlasLeaveEarlierTextsShowingTheirOwn) {
    SceneObject& canvas = MakeCanvas();
    // The name serves as object name and as text. "AB" is created first and so is laid out first,
    // and "WXYZ" then adds glyphs to the same atlas, which is the order that can leave the first
    // text with outdated places.
    for (const auto& [name, y] : {std::pair{"AB", 100.0f}, {"WXYZ", -100.0f}}) {
        auto& text = MakeRect(canvas, name, Vec2{0.5f}, Vec2{0.0f, y}, {600, 100}).AddComponent<engine::Text>();
        text.text = name;
        text.fontSize = 40;
    }
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 6u);
    engine::Font* font = UiSystem::Assets().GetFont("", canvas);
    ASSERT_NE(font, nullptr);
    // The size must match the texts' 40 pixels at canvas scale 1. The check after it makes sure
    // that this is the atlas they were drawn from.
    engine::FontAtlas& atlas = font->AtlasFor(40);
    ASSERT_EQ(quads[0].texture, atlas.Texture());
    const char32_t letters[] = {'A', 'B', 'W', 'X', 'Y', 'Z'};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(char(letters[i]));
        const engine::FontAtlas::Glyph* glyph = atlas.Find(letters[i]);
        ASSERT_NE(glyph, nullptr);
        // Exact equality is meant: the quad's coordinates should be those the glyph has in the
        // finished atlas. A text placed before the atlas changed and not placed again would hold
        // the old ones.
        EXPECT_EQ(quads[i].uv[0], glyph->uvMin);
        EXPECT_EQ(quads[i].uv[2], glyph->uvMax);
    }
}

// Guards the atlas packer: glyphs must not overlap, nor spill out of the texture, and
// the texture must be about as large as the glyphs it holds.
TEST(FontAtlasTest, GlyphsArePackedApartAndTightlyAtEverySize) {
    auto font = engine::Font::Load(engine::UiAssets::kDefaultFont);
    ASSERT_TRUE(font) << font.ErrorText();
    for (int pixels : {8, 20, 48, 120}) {
        SCOPED_TRACE(pixels);
        engine::FontAtlas& atlas = font.Value()->AtlasFor(pixels);
        std::u32string ascii;
        for (char32_t c = 33; c < 127; ++c) ascii += c;
        // The 94 printable characters go in together, before the texture is looked at, because
        // adding glyphs later may move the ones already packed.
        atlas.Include(ascii);
        const engine::UiTexture& texture = *atlas.Texture();
        ASSERT_EQ(texture.coverage.size(), size_t(texture.width) * size_t(texture.height));
        // One entry per texel, naming the character whose box covers it, or -1 for none. Overlaps
        // show up when a box is filled in, and stray coverage when the entries left at -1 are
        // checked.
        std::vector<int> owner(texture.coverage.size(), -1);
        size_t glyphArea = 0;
        for (char32_t c = 33; c < 127; ++c) {
            const engine::FontAtlas::Glyph* glyph = atlas.Find(c);
            ASSERT_NE(glyph, nullptr) << char(c);
            const int x0 = int(std::lround(glyph->uvMin.x * texture.width));
            const int y0 = int(std::lround(glyph->uvMin.y * texture.height));
            const int x1 = int(std::lround(glyph->uvMax.x * texture.width));
            const int y1 = int(std::lround(glyph->uvMax.y * texture.height));
            ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= texture.width && y1 <= texture.height) << char(c);
            // The box in the texture must be as many texels wide as the glyph is pixels wide on
            // the screen, so that text is drawn one texel to a pixel without stretching.
            EXPECT_EQ(x1 - x0, int(glyph->offsetMax.x - glyph->offsetMin.x)) << char(c);
            EXPECT_EQ(y1 - y0, int(glyph->offsetMax.y - glyph->offsetMin.y)) << char(c);
            glyphArea += size_t(x1 - x0) * size_t(y1 - y0);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    int& cell = owner[size_t(y) * size_t(texture.width) + size_t(x)];
                    ASSERT_EQ(cell, -1) << char(c) << " overlaps " << char(cell);
                    cell = int(c);
                }
        }
        // Nothing is drawn outside the glyphs' boxes.
        for (size_t i = 0; i < owner.size(); ++i) {
            if (owner[i] < 0) {
                ASSERT_EQ(texture.coverage[i], 0) << "at " << i;
            }
        }
        // The texture may be twice as large as its glyphs. The fixed 4096 texels are extra room
        // that counts at small sizes, where the glyphs themselves cover little.
        EXPECT_LE(texture.coverage.size(), glyphArea * 2 + 4096);
    }
}

// Guards the face held cut to the outlines in use: layout must still see every glyph's
// metrics and kerning, and an outline outside the held set must come back from the file.
TEST(FontTest, HeldFaceKeepsLayoutAndReadsOtherOutlinesFromTheFile) {
    test::Stage stage;
    test::TempDirectory directory("fps-font-test");
    std::ifstream in(engine::UiAssets::kDefaultFont, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The test works on a copy of the default face because it deletes the file further down.
    const fs::path file = directory.Write("face.ttf", bytes);
    auto loaded = engine::Font::Load(file);
    ASSERT_TRUE(loaded) << loaded.ErrorText();
    engine::Font& font = *loaded.Value();
    EXPECT_LT(font.HeldBytes(), bytes.size() / 3);
    EXPECT_LT(font.Kerning('A', 'V', 40), 0.0f);
    EXPECT_GT(font.Advance('W', 40), font.Advance('i', 40));
    EXPECT_GT(font.Advance(U'\u03a9', 40), 0.0f);  // Greek capital omega: metrics without its outline
    engine::FontAtlas& atlas = font.AtlasFor(40);
    // Asking for a glyph is what brings its outline in. A missing glyph or one with an empty box
    // counts as 0. The quad needs nothing but corners 0 and 2 of its uv, as CoverageUnder reads no
    // others.
    const auto covered = [&](char32_t c) {
        const engine::FontAtlas::Glyph* glyph = atlas.Find(c);
        if (!glyph || glyph->offsetMax.x <= glyph->offsetMin.x) return 0;
        UiQuad quad;
        quad.uv[0] = glyph->uvMin;
        quad.uv[2] = glyph->uvMax;
        return CoverageUnder(*atlas.Texture(), quad);
    };
    EXPECT_GT(covered('A'), 0);
    EXPECT_GT(covered(U'\u03a9'), 0);

    // Once the file is gone, a further block is said to be missing once and drawn empty;
    // what was baked stays.
    fs::remove(file);
    // Both letters are asked for after the file is gone. The pair matters: each needs the file,
    // but the log below may hold one error and not two.
    EXPECT_EQ(covered(U'\u0416'), 0);  // Cyrillic capital zhe
    EXPECT_EQ(covered(U'\u0436'), 0);
    EXPECT_GT(covered('A'), 0);
    EXPECT_GT(covered(U'\u03a9'), 0);
    const auto& lines = stage.Log().Lines();
    ASSERT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const engine::LogLine& line) { return line.level == engine::LogLevel::Error; }),
              1);
    // The whole message is compared, so it must name the font by its path, give the cause and say
    // what it means for the text.
    EXPECT_EQ(lines.back().text, "Font '" + file.string() +
                                     "': cannot read it again for more glyphs: cannot open the file; they are not drawn");
}

TEST_F(UiTest, TextsOfOneFontAndSizeShareOneAtlas) {
    SceneObject& canvas = MakeCanvas();
    const auto label = [&](const char* name, float y, int size) {
        auto& text = MakeRect(canvas, name, Vec2{0.5f}, Vec2{0.0f, y}, {600, 100}).AddComponent<engine::Text>();
        text.text = name;
        text.fontSize = size;
    };
    label("One", 200, 30);
    label("Two", 0, 30);
    label("Big", -200, 60);
    std::set<const engine::UiTexture*> atlases;
    // Pointers tell textures apart: the two labels of size 30 must bring the same one and the
    // label of size 60 another, so three labels make two atlases.
    for (const UiQuad& quad : Quads()) atlases.insert(quad.texture.get());
    EXPECT_EQ(atlases.size(), 2u);
}

TEST(UiPointerTest, ClickRunsTheBindingOnlyWhenPressAndReleaseAreOnTheButton) {
    const Vec2 inside{640, 360};
    const Vec2 outside{100, 100};
    struct Case {
        const char* what;
        bool touch;
        Vec2 press;
        Vec2 release;
        int clicks;
    };
    const Case cases[] = {
        {"mouse click on it", false, inside, inside, 1},
        {"mouse click elsewhere", false, outside, outside, 0},
        {"pressed on it, released elsewhere", false, inside, outside, 0},
        {"pressed elsewhere, released on it", false, outside, inside, 0},
        {"tap on it", true, inside, inside, 1},
        {"touch dragged off it", true, inside, outside, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own stage, so no button, counter or half-finished press is left over
        // from the one before.
        test::Stage stage;
        InputFeed::Reset();
        SceneObject& canvas = SceneObject::Create("Canvas");
        canvas.AddComponent<engine::Canvas>();
        auto& counter = SceneObject::Create("Counter").AddComponent<UiTestCounter>();
        SceneObject& object = SceneObject::Create("Play", &canvas);
        auto& rect = object.AddComponent<engine::RectTransform>();
        // The anchors keep their defaults, and the cases expect the button in the middle of the
        // canvas: (640, 360) is on it and (100, 100) is far outside its 200 x 80.
        rect.sizeDelta = {200, 80};
        object.AddComponent<engine::Image>();
        object.AddComponent<engine::Button>().onClick.push_back(BindTo(counter.Owner(), "Clicked"));
        if (c.touch) {
            // The same finger id, 3, runs through all three phases and ties them into one touch.
            // The move gets a frame of its own, so a finger that slides off has left the button
            // before it lifts.
            InputFeed::TouchEvent(3, c.press, engine::TouchPhase::Began);
            stage.Frames(1);
            InputFeed::TouchEvent(3, c.release, engine::TouchPhase::Moved);
            stage.Frames(1);
            InputFeed::TouchEvent(3, c.release, engine::TouchPhase::Ended);
            stage.Frames(2);
        } else {
            InputFeed::MouseMoveEvent(c.press);
            InputFeed::MouseButtonEvent(engine::MouseButton::Left, true);
            stage.Frames(1);
            InputFeed::MouseMoveEvent(c.release);
            InputFeed::MouseButtonEvent(engine::MouseButton::Left, false);
            stage.Frames(2);
        }
        EXPECT_EQ(counter.clicks, c.clicks);
    }
}

TEST(UiPointerTest, TheTopMostTargetTakesThePointer) {
    struct Case {
        const char* what;
        int firstCanvasOrder;
        int secondCanvasOrder;
        bool sameCanvas;
        bool textOnTop;  // a text (no pointer target by default) over both
        bool firstWins;
    };
    const Case cases[] = {
        {"later sibling is drawn above", 0, 0, true, false, false},
        {"a text on top does not block", 0, 0, true, true, false},
        {"later canvas is above at equal order", 0, 0, false, false, false},
        {"higher sort order is above", 5, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Stage stage;
        InputFeed::Reset();
        auto& first = SceneObject::Create("Counter A").AddComponent<UiTestCounter>();
        auto& second = SceneObject::Create("Counter B").AddComponent<UiTestCounter>();
        SceneObject& canvasA = SceneObject::Create("Canvas A");
        canvasA.AddComponent<engine::Canvas>().sortOrder = c.firstCanvasOrder;
        // Starts as the first canvas and is changed when the case wants two. Equal orders are then
        // decided by creation, the later canvas lying on top.
        SceneObject* canvasB = &canvasA;
        if (!c.sameCanvas) {
            canvasB = &SceneObject::Create("Canvas B");
            canvasB->AddComponent<engine::Canvas>().sortOrder = c.secondCanvasOrder;
        }
        auto makeButton = [](SceneObject& parent, const char* name, Vec2 offset, UiTestCounter& counter) {
            SceneObject& object = SceneObject::Create(name, &parent);
            auto& rect = object.AddComponent<engine::RectTransform>();
            rect.anchoredPosition = offset;
            rect.sizeDelta = {200, 100};
            object.AddComponent<engine::Image>();
            object.AddComponent<engine::Button>().onClick.push_back(BindTo(counter.Owner(), "Clicked"));
        };
        makeButton(canvasA, "A", {0, 0}, first);
        // Button A spans x from 540 to 740 and B from 590 to 790, so a pointer at 660 is over both
        // and the drawing order alone decides.
        makeButton(*canvasB, "B", {50, 0}, second);
        if (c.textOnTop) {
            SceneObject& label = SceneObject::Create("Label", canvasB);
            label.AddComponent<engine::RectTransform>().sizeDelta = {400, 200};
            label.AddComponent<engine::Text>().text = "Over everything";
        }
        InputFeed::MouseMoveEvent({660, 360});  // where both overlap
        InputFeed::MouseButtonEvent(engine::MouseButton::Left, true);
        stage.Frames(1);
        InputFeed::MouseButtonEvent(engine::MouseButton::Left, false);
        stage.Frames(1);
        // Both counters are checked, so a click that reached the two buttons at once would fail as
        // surely as one that went to the wrong button.
        EXPECT_EQ(first.clicks, c.firstWins ? 1 : 0);
        EXPECT_EQ(second.clicks, c.firstWins ? 0 : 1);
    }
}

TEST_F(UiTest, PressedButtonIsTintedAndANonInteractableOneIgnoresClicks) {
    SceneObject& canvas = MakeCanvas();
    UiTestCounter& counter = MakeCounter();
    engine::Button& button = MakeButton(canvas, "Play", {0, 0}, {200, 80}, counter);
    button.GetComponent<engine::Image>()->color = {1, 0.5f, 1, 1};
    MouseDown({640, 360});
    // The tint multiplies the image's own colour and does not replace it. The image has a green of
    // 0.5 so that a replaced colour would show.
    EXPECT_EQ(Quads()[0].color, engine::Color(1, 0.5f, 1, 1) * button.pressedColor);
    MouseUp({640, 360});
    // After the release the pointer still rests on the button, so it takes the highlighted colour
    // and not the normal one.
    EXPECT_EQ(Quads()[0].color, engine::Color(1, 0.5f, 1, 1) * button.highlightedColor);

    button.interactable = false;
    Click({640, 360});
    // The one click counted is from the press and release above, before the button was switched
    // off. The second must add nothing.
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(Quads()[0].color, engine::Color(1, 0.5f, 1, 1) * button.disabledColor);
}

TEST_F(UiTest, SliderDragStaysInRangeAndReportsEachChange) {
    SceneObject& canvas = MakeCanvas();
    UiTestCounter& counter = MakeCounter();
    SceneObject& object = MakeRect(canvas, "Volume", Vec2{0.5f}, Vec2{0.0f}, {400, 40});  // x 440..840
    object.AddComponent<engine::Image>();
    // Fill and handle each sit in a stretched area of the slider's size, so the anchors the slider
    // sets on them are fractions of its full width.
    SceneObject& fill = MakeStretched(MakeStretched(object, "Fill Area"), "Fill");
    fill.AddComponent<engine::Image>();
    SceneObject& handle = MakeRect(MakeStretched(object, "Handle Area"), "Handle", Vec2{0.0f}, Vec2{0.0f}, {20, 0});
    handle.AddComponent<engine::Image>();
    auto& slider = object.AddComponent<engine::Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    slider.fillRect = fill.GetComponent<engine::RectTransform>();
    slider.handleRect = handle.GetComponent<engine::RectTransform>();
    slider.onValueChanged.push_back(BindTo(counter.Owner(), "Changed"));

    // The slider starts at x = 440 and is 400 wide: 41 / 400 * 10 = 1.025, which whole numbers
    // round to 1.
    MouseDown({481, 360});  // a tenth along
    EXPECT_EQ(slider.Value(), 1.0f);
    // 239 / 400 * 10 = 5.975, rounded to 6. The y of 390 is below the slider's lower edge at 380,
    // so the drag must be held from the press and not looked up under the pointer each frame.
    InputFeed::MouseMoveEvent({679, 390});  // dragging off the slider vertically still counts
    stage.Frames(1);
    EXPECT_EQ(slider.Value(), 6.0f);
    InputFeed::MouseMoveEvent({2000, 360});
    stage.Frames(1);
    EXPECT_EQ(slider.Value(), 10.0f);
    MouseUp({2000, 360});
    // This is the slider's left end. Were the drag still held after the release, the value would
    // fall to 0.
    InputFeed::MouseMoveEvent({440, 360});
    stage.Frames(1);  // moving without a press changes nothing
    EXPECT_EQ(slider.Value(), 10.0f);
    // One report per change: the release at the far right, where the value was already 10, and the
    // move after it add none.
    EXPECT_EQ(counter.values, (std::vector<float>{1, 6, 10}));

    Quads();  // the layout puts fill and handle at the value
    EXPECT_EQ(fill.GetComponent<engine::RectTransform>()->anchorMax.x, 1.0f);
    EXPECT_EQ(handle.GetComponent<engine::RectTransform>()->anchorMin.x, 1.0f);
    // The limit is lowered without setting the value again, so the bound has to be applied when
    // the value is read.
    slider.maxValue = 4;  // a narrower range constrains the value read
    EXPECT_EQ(slider.Value(), 4.0f);
}

TEST_F(UiTest, FillAmountIsClampedAndShapesTheImage) {
    struct Amount {
        float given;
        float kept;
    };
    engine::Image clamped;
    // NaN passes through an ordinary minimum and maximum unpredictably, so it has its own expected
    // result of 0.
    for (Amount amount : {Amount{-1.0f, 0.0f}, Amount{2.0f, 1.0f}, Amount{std::nanf(""), 0.0f}, Amount{0.25f, 0.25f}}) {
        clamped.SetFillAmount(amount.given);
        EXPECT_EQ(clamped.FillAmount(), amount.kept) << amount.given;
    }

    SceneObject& canvas = MakeCanvas();
    auto& image = MakeRect(canvas, "Bar", Vec2{0.5f}, Vec2{0.0f}, {400, 200}).AddComponent<engine::Image>();
    const Box full = BoundsOf(Quads());
    struct Case {
        const char* what;
        engine::FillMethod method;
        float amount;
        size_t quads;
        Box expected;
    };
    // A quarter sweeps from straight up to the right and bends at the top-right corner, so it
    // takes two triangles. A half takes four. A full circle is drawn as one plain quad, and an
    // empty bar gives none at all.
    const Case cases[] = {
        {"simple ignores the amount", engine::FillMethod::Simple, 0.5f, 1, full},
        {"horizontal half", engine::FillMethod::Horizontal, 0.5f, 1, {full.left, full.top, 640, full.bottom}},
        {"horizontal empty", engine::FillMethod::Horizontal, 0.0f, 0, {}},
        {"radial quarter: top right", engine::FillMethod::Radial360, 0.25f, 2, {640, full.top, full.right, 360}},
        {"radial half: right side", engine::FillMethod::Radial360, 0.5f, 4, {640, full.top, full.right, full.bottom}},
        {"radial full", engine::FillMethod::Radial360, 1.0f, 1, full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        image.fillMethod = c.method;
        image.SetFillAmount(c.amount);
        const auto quads = Quads();
        ASSERT_EQ(quads.size(), c.quads);
        if (quads.empty()) continue;
        const Box box = BoundsOf(quads);
        EXPECT_NEAR(box.left, c.expected.left, 1e-3f);
        EXPECT_NEAR(box.right, c.expected.right, 1e-3f);
        EXPECT_NEAR(box.top, c.expected.top, 1e-3f);
        EXPECT_NEAR(box.bottom, c.expected.bottom, 1e-3f);
    }
    // Radial triangles are quads whose last corner repeats the third.
    image.SetFillAmount(0.1f);
    // The image is still in radial mode from the last case. A tenth of a turn is 36 degrees, short
    // of the first corner, so a single triangle covers it.
    const UiQuad wedge = Quads()[0];
    EXPECT_EQ(wedge.corners[2], wedge.corners[3]);
    EXPECT_EQ(wedge.corners[0], Vec2(640, 360));
    EXPECT_NEAR(wedge.corners[1].x, 640.0f, 1e-3f);  // from straight up ...
    // The angle counts as if the rectangle were a square, then stretches with it: the half width
    // of 200 is multiplied by tan 36° = 0.727, giving 785.3. The half height of 100 would put the
    // edge elsewhere, and the corner would not fall at one eighth of a turn.
    EXPECT_NEAR(wedge.corners[2].x, 640.0f + 200.0f * std::tan(glm::radians(36.0f)), 1e-2f);  // ... to 36° clockwise
    EXPECT_NEAR(wedge.corners[2].y, 260.0f, 1e-3f);
}

TEST_F(UiTest, ScreenSlidByItsTransformLeavesTheCanvasAndThePointer) {
    SceneObject& canvas = MakeCanvas();
    UiTestCounter& counter = MakeCounter();
    SceneObject& screen = stage.Create("Settings", &canvas);  // a screen as scene files make them
    MakeButton(screen, "Back", {0, 0}, {200, 80}, counter);
    // At scale 1 the button's centre goes from 640 to -1860, well past the left edge. It has to
    // leave both the drawing and the pointer test, as the click at its former place shows.
    screen.GetTransform().SetLocalPosition({-2500, 0, 0});

    const Box box = BoundsOf(Quads());
    EXPECT_LT(box.right, 0.0f);
    Click({640, 360});
    EXPECT_EQ(counter.clicks, 0);
    EXPECT_FALSE(UiSystem::PointerOverWidget());

    // Moving it back must be enough to restore drawing and clicks, with nothing to switch on
    // again.
    screen.GetTransform().SetLocalPosition({0, 0, 0});
    EXPECT_NEAR(BoundsOf(Quads()).Center().x, 640.0f, 1e-3f);
    Click({640, 360});
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_TRUE(UiSystem::PointerOverWidget());
}

TEST_F(UiTest, DropdownListChoosesAnOptionAndClosesOnAPressElsewhere) {
    SceneObject& canvas = MakeCanvas();
    UiTestCounter& counter = MakeCounter();
    SceneObject& object = MakeRect(canvas, "Quality", Vec2{0.5f}, Vec2{0.0f}, {200, 40});  // y 340..380
    object.AddComponent<engine::Image>();
    SceneObject& caption = MakeStretched(object, "Caption");
    auto& captionText = caption.AddComponent<engine::Text>();
    SceneObject& list = MakeStretched(object, "List");
    auto& listRect = *list.GetComponent<engine::RectTransform>();
    // Both anchors now lie on the lower edge of the drop-down, and the pivot is the list's top, so
    // the list hangs down from y = 380 to 470 at the full width.
    listRect.anchorMax = {1, 0};
    listRect.pivot = {0.5f, 1};
    listRect.sizeDelta = {0, 90};  // below the drop-down: items centred at y 395, 425, 455
    list.AddComponent<engine::Image>();
    auto& dropdown = object.AddComponent<engine::Dropdown>();
    dropdown.options = {"Low", "Medium", "High"};
    dropdown.listTemplate = &listRect;
    dropdown.captionText = &captionText;
    dropdown.onValueChanged.push_back(BindTo(counter.Owner(), "Changed"));
    // A button the open list covers.
    MakeButton(canvas, "Under", {0, -65}, {200, 20}, counter);
    // The component became active when it was added, before its options, list and caption were
    // set. Switching it off and on runs its activation again with these in place.
    dropdown.SetEnabled(false);
    dropdown.SetEnabled(true);  // activation hides the list and shows the caption
    EXPECT_FALSE(list.ActiveSelf());
    EXPECT_EQ(captionText.text, "Low");

    Click({640, 360});
    ASSERT_TRUE(dropdown.IsOpen());
    EXPECT_TRUE(list.ActiveSelf());
    EXPECT_EQ(list.ChildCount(), 3);
    // The press falls on the second item and also on the button "Under", which spans y from 415 to
    // 435. The list must take it alone: the value changes and the click count stays 0.
    Click({640, 425});  // over the covered button
    EXPECT_FALSE(dropdown.IsOpen());
    EXPECT_FALSE(list.ActiveSelf());
    EXPECT_EQ(dropdown.Value(), 1);
    EXPECT_EQ(captionText.text, "Medium");
    EXPECT_EQ(counter.values, std::vector<float>{1});
    EXPECT_EQ(counter.clicks, 0);

    Click({640, 360});
    ASSERT_TRUE(dropdown.IsOpen());
    // y = 485 is 15 pixels below the list's end at 470. Closing must leave the value as it is and
    // report nothing, so `values` still has its single entry.
    Click({640, 425 + 2 * 30});  // off the list: closes it, and does no more
    EXPECT_FALSE(dropdown.IsOpen());
    EXPECT_EQ(dropdown.Value(), 1);
    EXPECT_EQ(counter.values, std::vector<float>{1});
    // The items are looked for after a further frame, as they need not be gone at the moment the
    // list closes.
    stage.Frames(1);
    EXPECT_EQ(list.ChildCount(), 0);
}

TEST_F(UiTest, ToggleClickFlipsItsStateAndCheckMark) {
    SceneObject& canvas = MakeCanvas();
    UiTestCounter& counter = MakeCounter();
    SceneObject& object = MakeRect(canvas, "Music", Vec2{0.5f}, Vec2{0.0f}, {40, 40});
    object.AddComponent<engine::Image>();
    auto& mark = MakeStretched(object, "Check").AddComponent<engine::Image>();
    auto& toggle = object.AddComponent<engine::Toggle>();
    toggle.graphic = &mark;
    toggle.onValueChanged.push_back(BindTo(counter.Owner(), "Changed"));
    // Background and check mark: the toggle starts switched on. Switched off, it must drop the
    // mark's quad and leave the background's.
    EXPECT_EQ(Quads().size(), 2u);
    Click({640, 360});
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_EQ(Quads().size(), 1u);
    Click({640, 360});
    EXPECT_TRUE(toggle.IsOn());
    // The state is passed on as a number, 0 for off and 1 for on, so it can go to the same
    // one-argument operation that a slider uses.
    EXPECT_EQ(counter.values, (std::vector<float>{0, 1}));
}

TEST(UiAssetTest, UnloadableFontsAndSpritesAreReportedOnceAndDrawWithoutThem) {
    UiAssetDirectory directory;
    directory.Write("fonts/fake.ttf", "this is no font at all, though it is long enough to look like one ...");
    directory.Write("sprites/fake.png", "no image either");
    // The files are written first, and the stage then uses this directory as its asset root. The
    // paths in the cases are relative to it.
    test::Stage stage(test::AssetsAt(directory.Root()));
    SceneObject& canvas = SceneObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    struct Case {
        const char* object;
        const char* font;
        const char* sprite;
        const char* error;
    };
    // Each case sets a font or a sprite, and the other stays null. The faults differ on purpose:
    // no such file, a file of the wrong kind, and a path that climbs out of the asset directory.
    const Case cases[] = {
        {"Missing font", "fonts/missing.ttf", nullptr,
         "Text on 'Missing font': cannot load font 'fonts/missing.ttf': missing file 'fonts/missing.ttf'"},
        {"Fake font", "fonts/fake.ttf", nullptr, "Text on 'Fake font': cannot load font 'fonts/fake.ttf': not a TrueType font"},
        {"Outside font", "../fonts/x.ttf", nullptr,
         "Text on 'Outside font': cannot load font '../fonts/x.ttf': path '../fonts/x.ttf' leaves the assets"},
        {"Missing sprite", nullptr, "sprites/missing.png",
         "Image on 'Missing sprite': cannot load sprite 'sprites/missing.png': missing file 'sprites/missing.png'"},
        {"Fake sprite", nullptr, "sprites/fake.png",
         "Image on 'Fake sprite': cannot load sprite 'sprites/fake.png': not a PNG image; textures must be PNG"},
    };
    for (const Case& c : cases) {
        SceneObject& object = SceneObject::Create(c.object, &canvas);
        if (c.font) {
            auto& text = object.AddComponent<engine::Text>();
            text.text = "Lost";
            text.font = c.font;
        } else {
            object.AddComponent<engine::Image>().sprite = c.sprite;
        }
    }
    // A healthy text beside the failing ones, made last, shows that their failures do not stop the
    // rest of the canvas from being drawn.
    SceneObject::Create("Fine", &canvas).AddComponent<engine::Text>().text = "Shown";

    std::vector<UiQuad> quads;
    // Several builds are needed for the "once" in the test's name: a failure that was not
    // remembered would be logged again on each of the three.
    for (int i = 0; i < 3; ++i) {
        quads = UiSystem::Build(1280, 720).quads;
        stage.Frames(1);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        const auto& lines = stage.Log().Lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const engine::LogLine& line) {
                                    return line.level == engine::LogLevel::Error && line.text.starts_with(c.error);
                                }),
                  1);
    }
    // Two plain-coloured images, then the five glyphs of the fine text.
    ASSERT_EQ(quads.size(), 2u + 5u);
    // An image whose sprite failed is still drawn, as a quad in its plain colour without a
    // texture, whereas a text whose font failed gives no quads.
    EXPECT_EQ(quads[0].texture, nullptr);
    EXPECT_EQ(quads[1].texture, nullptr);
    EXPECT_TRUE(quads[2].alphaOnly);
}

TEST(UiSceneFileTest, ASmallUiTreeLoadsAndWorks) {
    UiAssetDirectory directory;
    // Four by two pixels with four bytes each, both rows alike, so a row is 16 bytes long. The 2:1
    // shape is what the preserved aspect is checked against below.
    const unsigned char wide[4 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255,
                                           255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(stbi_write_png((directory.Root() / "sprites/wide.png").c_str(), 4, 2, 4, wide, 16));
    directory.Write("build.json", R"({"scenes": ["Ui"]})");
    // Several values are chosen to test the loader: a fill amount of 2 that must be cut to 1,
    // enums given by name, a binding that finds its target by id and a fill rectangle found by its
    // path.
    directory.Write("scenes/Ui.json", R"({"objects": [
      {"id": "counter", "name": "Counter", "components": [{"type": "UiTestCounter"}]},
      {"name": "Canvas", "components": [{"type": "Canvas", "sortOrder": 2, "matchWidthOrHeight": 0}],
       "children": [
        {"name": "Play",
         "components": [
           {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
            "anchoredPosition": [0, 100], "sizeDelta": [200, 80]},
           {"type": "Image", "sprite": "sprites/wide.png", "preserveAspect": true, "color": [0.5, 0.5, 0.5],
            "fillAmount": 2, "fillMethod": "Horizontal"},
           {"type": "Button", "onClick": [{"target": "counter", "component": "UiTestCounter", "operation": "Clicked"}]}],
         "children": [
           {"name": "Label", "components": [
             {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             {"type": "Text", "text": "Play", "fontSize": 30, "alignment": "MiddleCenter", "color": [0, 0, 0]}]}]},
        {"name": "Volume",
         "components": [
           {"type": "RectTransform", "anchoredPosition": [0, -100], "sizeDelta": [300, 30]},
           {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 7, "wholeNumbers": true,
            "fillRect": "/Canvas/Volume/Fill", "interactable": false}],
         "children": [{"name": "Fill", "components": [{"type": "RectTransform", "sizeDelta": [0, 0]}, {"type": "Image"}]}]}
       ]}
    ]})");
    test::Stage stage(test::AssetsAt(directory.Root()));
    InputFeed::Reset();
    stage.Load("Ui");
    UiSystem::SetScreenSize(1280, 720);

    auto* image = SceneObject::Find("Play")->GetComponent<engine::Image>();
    EXPECT_EQ(image->FillAmount(), 1.0f);
    EXPECT_EQ(image->fillMethod, engine::FillMethod::Horizontal);
    EXPECT_EQ(SceneObject::Find("Label")->GetComponent<engine::Text>()->alignment, engine::TextAnchor::MiddleCenter);
    auto* slider = SceneObject::Find("Volume")->GetComponent<engine::Slider>();
    EXPECT_EQ(slider->Value(), 7.0f);
    EXPECT_FALSE(slider->interactable);

    const auto quads = UiSystem::Build(1280, 720).quads;
    ASSERT_EQ(quads.size(), 1u + 4u + 1u);  // sprite, "Play", slider fill
    ASSERT_NE(quads[0].texture, nullptr);
    EXPECT_EQ(quads[0].texture->width, 4);
    // The rectangle is 200 x 80. Keeping the image's 2:1 shape, the height is the limit, so the
    // width shrinks to 160.
    const Box sprite = BoundsOf({quads[0]});
    EXPECT_NEAR(sprite.Width(), 160.0f, 1e-3f);  // 80 high at 2:1
    EXPECT_NEAR(sprite.Height(), 80.0f, 1e-3f);
    // The value 7 in a range of 0 to 10 fills 0.7 of the 300-pixel slider, which is 210 pixels.
    EXPECT_NEAR(BoundsOf({quads[5]}).Width(), 300.0f * 0.7f, 1e-3f);

    // The button is anchored 100 above the centre, and with the screen counting downwards that is
    // y = 360 - 100 = 260.
    InputFeed::MouseMoveEvent({640, 260});
    InputFeed::MouseButtonEvent(engine::MouseButton::Left, true);
    stage.Frames(1);
    InputFeed::MouseButtonEvent(engine::MouseButton::Left, false);
    stage.Frames(1);
    EXPECT_EQ(SceneObject::Find("Counter")->GetComponent<UiTestCounter>()->clicks, 1);
    InputFeed::Reset();
}

}  // namespace

namespace {

// A 2×2 grid of buttons (A B over C D) and a fifth that focus may not reach.
struct FocusGrid {
    // Both maps are keyed by the button's name. The pointers are borrowed from objects in the
    // scene, so a grid must not be used after its stage has gone.
    std::map<std::string, engine::Button*> buttons;
    std::map<std::string, UiTestCounter*> counters;
};

FocusGrid MakeFocusGrid() {
    FocusGrid grid;
    SceneObject& canvas = SceneObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    // "Hidden" sits in the middle, nearer to each of the others than they are to one another. A
    // focus search that forgot the flag would stop there.
    const struct { const char* name; Vec2 at; bool navigable; } layout[] = {
        {"A", {-200, 100}, true}, {"B", {200, 100}, true}, {"C", {-200, -100}, true}, {"D", {200, -100}, true},
        {"Hidden", {0, 0}, false}};
    for (const auto& entry : layout) {
        SceneObject& object = SceneObject::Create(entry.name, &canvas);
        auto& rect = object.AddComponent<engine::RectTransform>();
        rect.sizeDelta = {150, 60};
        rect.anchoredPosition = entry.at;
        object.AddComponent<engine::Image>();
        // Each button has its own counter on the same object, so a test can tell which one was
        // pressed and that the others were not.
        auto& counter = object.AddComponent<UiTestCounter>();
        auto& button = object.AddComponent<engine::Button>();
        button.navigable = entry.navigable;
        button.onClick.push_back(BindTo(object, "Clicked"));
        grid.buttons[entry.name] = &button;
        grid.counters[entry.name] = &counter;
    }
    return grid;
}

// Press and release each get a frame, so the next call is seen as a new press even for the same
// button.
void PressPad(engine::GamepadButton button, test::Stage& stage) {
    InputFeed::GamepadButtonEvent(button, true);
    stage.Frames(1);
    InputFeed::GamepadButtonEvent(button, false);
    stage.Frames(1);
}

}  // namespace

TEST(UiFocusTest, TheControllerMovesTheFocusBetweenButtonsAndPressesTheFocusedOne) {
    using engine::GamepadButton;
    struct Case {
        const char* what;
        std::vector<GamepadButton> moves;
        const char* focused;
    };
    // With nothing focused, the first move focuses A whatever its direction. That is why the other
    // cases open with an extra DpadUp, and the moves after it are the ones being tested.
    const Case cases[] = {
        {"the first move focuses the top-left button", {GamepadButton::DpadDown}, "A"},
        {"right then down", {GamepadButton::DpadUp, GamepadButton::DpadRight, GamepadButton::DpadDown}, "D"},
        {"no button further left: the focus stays",
         {GamepadButton::DpadUp, GamepadButton::DpadLeft, GamepadButton::DpadLeft}, "A"},
        {"down from A reaches C, not the non-navigable middle one",
         {GamepadButton::DpadUp, GamepadButton::DpadDown}, "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Stage stage;
        InputFeed::Reset();
        FocusGrid grid = MakeFocusGrid();
        stage.Frames(1);
        for (GamepadButton move : c.moves) PressPad(move, stage);
        ASSERT_EQ(UiSystem::Focused(), grid.buttons.at(c.focused));
        EXPECT_TRUE(grid.buttons.at(c.focused)->IsFocused());
        // The focused button also has to look focused: its tint is the focus colour before it is
        // pressed.
        EXPECT_EQ(grid.buttons.at(c.focused)->CurrentTint(), grid.buttons.at(c.focused)->focusedColor);
        PressPad(GamepadButton::South, stage);
        for (const auto& [name, counter] : grid.counters) EXPECT_EQ(counter->clicks, name == c.focused ? 1 : 0) << name;
    }
}

TEST(UiFocusTest, TheStickMovesOncePerPushAndAHiddenButtonLosesTheFocus) {
    test::Stage stage;
    InputFeed::Reset();
    FocusGrid grid = MakeFocusGrid();
    stage.Frames(1);
    InputFeed::GamepadAxisEvent(engine::GamepadAxis::LeftX, 1.0f);  // focuses A
    // One push may move the focus once. If a held stick repeated, the focus would have gone on
    // from A to B during these frames.
    stage.Frames(3);                                            // held: no further move
    EXPECT_EQ(UiSystem::Focused(), grid.buttons.at("A"));
    // The stick has to come back to the centre before another push counts. The second push is a
    // little short of full deflection and must still be enough.
    InputFeed::GamepadAxisEvent(engine::GamepadAxis::LeftX, 0.0f);
    stage.Frames(1);
    InputFeed::GamepadAxisEvent(engine::GamepadAxis::LeftX, 0.9f);
    stage.Frames(1);
    EXPECT_EQ(UiSystem::Focused(), grid.buttons.at("B"));

    grid.buttons.at("B")->Owner().SetActive(false);
    // Asked for straight after the button is switched off, with no frame between, so the focus
    // must not go on naming an inactive button even for a moment.
    EXPECT_EQ(UiSystem::Focused(), nullptr);
    PressPad(engine::GamepadButton::South, stage);  // nothing focused: nothing pressed
    for (const auto& [name, counter] : grid.counters) EXPECT_EQ(counter->clicks, 0) << name;
}
