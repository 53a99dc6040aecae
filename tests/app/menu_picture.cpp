// Checks the menu as the program drew it (the PNG of --screenshot): the yellow title
// centred above three separate blue buttons of one width, on a dark background. A
// renderer that drops the UI, the text or the colours fails here even when the program
// still prints that it saved a frame.
// usage: menu_picture FILE.png

#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Pixel {
    int r, g, b;
};

class Picture {
public:
    explicit Picture(const char* file) {
        int channels = 0;
        m_data.reset(stbi_load(file, &m_width, &m_height, &channels, 3));
    }
    bool Loaded() const { return m_data != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Pixel At(int x, int y) const {
        const unsigned char* p = m_data.get() + (static_cast<size_t>(y) * m_width + x) * 3;
        return {p[0], p[1], p[2]};
    }

private:
    struct Free {
        void operator()(unsigned char* data) const { stbi_image_free(data); }
    };
    std::unique_ptr<unsigned char, Free> m_data;
    int m_width = 0;
    int m_height = 0;
};

// The title's yellow and the buttons' blue, loosely: anti-aliased edges and a
// software rasteriser's rounding still count.
bool Yellow(Pixel p) { return p.r > 200 && p.g > 160 && p.b < 130; }
bool Blue(Pixel p) { return p.b > 150 && p.r < 90 && p.g > 70 && p.g < 150; }
bool Dark(Pixel p) { return p.r + p.g + p.b < 200; }

struct Run {
    int begin = 0;
    int end = 0;  // one past the last
};

// Runs of blue down one column, ignoring specks shorter than `minimum`.
std::vector<Run> BlueRunsDown(const Picture& picture, int x, int minimum) {
    std::vector<Run> runs;
    int start = -1;
    for (int y = 0; y <= picture.Height(); ++y) {
        const bool blue = y < picture.Height() && Blue(picture.At(x, y));
        if (blue && start < 0) start = y;
        if (!blue && start >= 0) {
            if (y - start >= minimum) runs.push_back({start, y});
            start = -1;
        }
    }
    return runs;
}

// The widest run of blue along one row.
Run WidestBlueAcross(const Picture& picture, int y) {
    Run widest;
    int start = -1;
    for (int x = 0; x <= picture.Width(); ++x) {
        const bool blue = x < picture.Width() && Blue(picture.At(x, y));
        if (blue && start < 0) start = x;
        if (!blue && start >= 0) {
            if (x - start > widest.end - widest.begin) widest = {start, x};
            start = -1;
        }
    }
    return widest;
}

int failures = 0;

void Expect(bool holds, const std::string& what) {
    if (holds) return;
    std::fprintf(stderr, "menu picture: %s\n", what.c_str());
    ++failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: menu_picture FILE.png\n");
        return 2;
    }
    const Picture picture(argv[1]);
    if (!picture.Loaded()) {
        std::fprintf(stderr, "menu picture: cannot read %s: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    const int width = picture.Width(), height = picture.Height();
    Expect(width == 1280 && height == 720, "expected 1280x720, found " + std::to_string(width) + "x" +
                                               std::to_string(height));
    if (failures) return 1;

    // Buttons: three blue bands down a column inside their left margin (clear of text).
    const std::vector<Run> buttons = BlueRunsDown(picture, width * 36 / 100, 20);
    Expect(buttons.size() == 3, "expected 3 buttons, found " + std::to_string(buttons.size()));
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Run& band = buttons[i];
        const std::string name = "button " + std::to_string(i + 1);
        Expect(band.end - band.begin >= 40, name + " is " + std::to_string(band.end - band.begin) + " px tall");
        // A label's text sits on the middle row: look just above it for the full width.
        const Run across = WidestBlueAcross(picture, band.begin + 4);
        Expect(across.end - across.begin >= width / 5, name + " is only " + std::to_string(across.end - across.begin) +
                                                           " px wide");
        Expect(std::abs((across.begin + across.end) / 2 - width / 2) <= 8, name + " is off centre");
        const Run first = buttons.empty() ? Run{} : WidestBlueAcross(picture, buttons[0].begin + 4);
        Expect(std::abs((across.end - across.begin) - (first.end - first.begin)) <= 2,
               name + " differs in width from the first");
        // White label text inside the button.
        int light = 0;
        for (int y = band.begin; y < band.end; ++y)
            for (int x = across.begin; x < across.end; ++x) {
                const Pixel p = picture.At(x, y);
                light += p.r > 200 && p.g > 200 && p.b > 200;
            }
        Expect(light >= 100, name + " has no label text");
    }

    // Title: yellow, centred, above the first button (in the middle fifth of the width, clear
    // of the icons and counters beside and above it).
    int yellow = 0, left = width, right = 0, top = height, bottom = 0;
    const int titleBottom = buttons.empty() ? height : buttons[0].begin;
    for (int y = height / 10; y < titleBottom; ++y)
        for (int x = width * 2 / 5; x < width * 3 / 5; ++x)
            if (Yellow(picture.At(x, y))) {
                ++yellow;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Expect(yellow >= 1500, "the yellow title has only " + std::to_string(yellow) + " pixels");
    if (yellow > 0) {
        Expect(std::abs((left + right) / 2 - width / 2) <= 16, "the title is off centre");
        Expect(bottom - top >= 30, "the title is too small");
    }

    // Background: dark in the corners.
    for (const auto& [x, y] : {std::pair{4, 4}, {width - 5, 4}, {4, height - 5}, {width / 2, height - 5}})
        Expect(Dark(picture.At(x, y)), "the background is not dark at " + std::to_string(x) + "," + std::to_string(y));

    if (failures) return 1;
    std::printf("menu picture: title and 3 buttons as expected\n");
    return 0;
}
