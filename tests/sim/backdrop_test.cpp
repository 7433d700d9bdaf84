#include "sim/backdrop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"
#include "world/stage_setting.h"

namespace halvo {
namespace {

using test::Stage;
using test::stage;

uint32_t pixel(const Raster& r, int x, int y) { return r.pixels[std::size_t(y) * r.width + x]; }
uint32_t opacity(uint32_t p) { return p & 0xFF; }
int brightness(uint32_t p) { return int((p >> 24) * 3 + (p >> 16 & 0xFF) * 6 + (p >> 8 & 0xFF)) / 10; }
// The mean brightness of raster row y from x0 to x1 (exclusive).
int rowBrightness(const Raster& r, int y, int x0, int x1) {
    int sum = 0;
    for (int x = x0; x < x1; ++x) sum += brightness(pixel(r, x, y));
    return sum / (x1 - x0);
}

// A stage built under a stage key, which chooses the setting its ground is finished in.
struct KeyedStage {
    Platform platform;
    std::unique_ptr<HalvosEngine> engine;
    KeyedStage(const std::string& text, const std::string& key) {
        SoundControl::attach(platform.audio.get(), &platform.random);
        StageDescription description;
        std::string error;
        EXPECT_TRUE(readStageText(text, description, error)) << error;
        EngineOptions options;
        options.key = key;
        engine = makeEngine(platform, platform.root, description, options);
    }
    HalvosEngine* operator->() { return engine.get(); }
};

// The first stage key of each setting.
const struct {
    StageSetting setting;
    const char* key;
} SETTINGS[] = {{StageSetting::meadow, "1"}, {StageSetting::caves, "6"}, {StageSetting::factory, "11"},
                {StageSetting::volcano, "16"}};

TEST(Backdrop, EachHalfGetsARasterOfAQuarterSizePlacedAtTheSeam) {
    Stage s(stage("<blocks><b x=\"-10\" y=\"-3\" sx=\"4\" sy=\"3\" /><b x=\"2\" y=\"-1\" sx=\"6\" sy=\"1\" />"
                  "<b x=\"1\" y=\"0\" sx=\"2\" sy=\"5\" /></blocks>"));
    const Raster& top = *s->backdropTop;
    // Top: from x = -400 to 320 and y = -120 to 0.
    EXPECT_EQ(top.width, 180);
    EXPECT_EQ(top.height, 30);
    EXPECT_EQ(top.x, -400);
    EXPECT_EQ(top.y, -120);
    EXPECT_EQ(top.scaleX, 4);
    EXPECT_FALSE(top.smoothing);
    EXPECT_EQ(top.parent(), s->dirtLayerTop.get());
    // Bottom: its left edge is the least of 0 and its blocks' left edges.
    const Raster& bottom = *s->backdropBottom;
    EXPECT_EQ(bottom.x, 0);
    EXPECT_EQ(bottom.y, 0);
    EXPECT_EQ(bottom.width, 20);
    EXPECT_EQ(bottom.height, 50);
    EXPECT_EQ(bottom.parent(), s->dirtLayerBottom.get());
}

TEST(Backdrop, BlocksAreEarthWithADarkGlowOnClearGround) {
    // One block in the middle of a wider half.
    Stage s(stage("<blocks><b x=\"-10\" y=\"-10\" sx=\"1\" sy=\"1\" /><b x=\"0\" y=\"-6\" sx=\"4\" sy=\"2\" />"
                  "<b x=\"9\" y=\"-1\" sx=\"1\" sy=\"1\" /></blocks>"));
    const Raster& r = *s->backdropTop;
    // Far from every block: nothing drawn.
    EXPECT_EQ(pixel(r, 60, 60), 0u);
    // Inside the block (x 0..160, y -240..-160 -> raster 100..140, 40..60): earth, red above blue.
    uint32_t earth = pixel(r, 120, 50);
    EXPECT_GT(earth >> 24, (earth >> 8) & 0xFF);
    EXPECT_EQ(earth & 0xFF, 0xFFu);
    // Just outside its edge a black glow, fading with distance.
    EXPECT_EQ(pixel(r, 98, 50) & 0xFFFFFF00u, 0u);
    EXPECT_GT(opacity(pixel(r, 98, 50)), 0u);
    EXPECT_GT(opacity(pixel(r, 98, 50)), opacity(pixel(r, 94, 50)));
}

TEST(Backdrop, HugeAndBrokenValuesAreBoundedAndNeverReachTheRaster) {
    Stage big(stage("<blocks><b x=\"-1\" y=\"0\" sx=\"1e6\" sy=\"1e6\" /><b x=\"1e308\" y=\"0\" sx=\"1\" sy=\"1\" />"
                    "<b x=\"0\" y=\"-1\" sx=\"-3\" sy=\"1\" /></blocks>"));
    ASSERT_NE(big->backdropBottom, nullptr);
    EXPECT_EQ(big->backdropBottom->width, MAXBACKDROPPIXELS);
    EXPECT_EQ(big->backdropBottom->height, MAXBACKDROPPIXELS);
    // A block of negative width still covers its cells, to the left of its position.
    ASSERT_NE(big->backdropTop, nullptr);
    EXPECT_EQ(big->backdropTop->width, 30);
    Stage thin(stage("<blocks><b x=\"0\" y=\"0\" sx=\"0\" sy=\"5\" /><b x=\"0\" y=\"-1\" sx=\"0.05\" sy=\"1\" /></blocks>"));
    EXPECT_EQ(thin->backdropBottom, nullptr);  // nothing of width 0 to draw
    EXPECT_EQ(thin->backdropTop, nullptr);     // 2 units wide: less than one raster pixel
}

// Far but finite positions and sizes, from where a raster pixel no longer fits an int up to
// the largest doubles, on each axis: a block there is drawn as far as the raster reaches and
// nothing is written outside it.
TEST(Backdrop, FarFiniteBlocksStayInsideTheRaster) {
    auto block = [](std::string x, std::string y, std::string sx, std::string sy) {
        return "x=\"" + x + "\" y=\"" + y + "\" sx=\"" + sx + "\" sy=\"" + sy + "\"";
    };
    for (std::string v : {"2e8", "214748365", "1e12", "1e307", "-2e8", "-1e307"}) {
        for (const std::string& entry : {block(v, "-1", "1", "1"), block("0", v, "1", "1"), block("0", "-1", v, "1"),
                                         block("0", "0", "1", v), block(v, v, v, v)}) {
            // A near block beside the far one, so each half has something to draw.
            Stage s(stage("<blocks><b " + entry + " /><b x=\"0\" y=\"-1\" sx=\"1\" sy=\"1\" />"
                          "<b x=\"0\" y=\"0\" sx=\"1\" sy=\"1\" /></blocks>"));
            for (const Raster* r : {s->backdropTop.get(), s->backdropBottom.get()}) {
                if (!r) continue;
                EXPECT_LE(r->width, MAXBACKDROPPIXELS) << entry;
                EXPECT_LE(r->height, MAXBACKDROPPIXELS) << entry;
                EXPECT_EQ(r->pixels.size(), std::size_t(r->width) * r->height) << entry;
            }
        }
    }
}

// Thousands of blocks that each cover most of the raster cost their outlines, not their
// areas, and draw the same earth as one of them would.
TEST(Backdrop, ManyBigBlocksDrawAsOne) {
    std::string one = "<b x=\"-10\" y=\"0\" sx=\"50.3\" sy=\"20.7\" />";
    std::string many;
    for (int i = 0; i < 5000; ++i) many += one;
    Stage a(stage("<blocks>" + one + "</blocks>")), b(stage("<blocks>" + many + "</blocks>"));
    ASSERT_NE(a->backdropBottom, nullptr);
    ASSERT_NE(b->backdropBottom, nullptr);
    EXPECT_EQ(a->backdropBottom->pixels, b->backdropBottom->pixels);
}

// In the top half a floating block, raster columns 0..80 and rows 0..40, open to its right
// and below, and one on the seam; in the bottom half a block from the seam down, columns
// 0..40, beside one that starts lower, columns 60..100 from row 30.
const std::string FINISHSTAGE = stage(
    "<blocks><b x=\"0\" y=\"-9\" sx=\"8\" sy=\"4\" /><b x=\"10\" y=\"-2\" sx=\"4\" sy=\"2\" />"
    "<b x=\"0\" y=\"0\" sx=\"4\" sy=\"8\" /><b x=\"6\" y=\"3\" sx=\"4\" sy=\"5\" /></blocks>");

TEST(Backdrop, EverySettingLightsTheTopEdgeAndRimsTheSidesAndUndersides) {
    for (const auto& c : SETTINGS) {
        KeyedStage s(FINISHSTAGE, c.key);
        const Raster& top = *s->backdropTop;
        ASSERT_EQ(top.width, 140);
        ASSERT_EQ(top.height, 90);
        int surface = rowBrightness(top, 0, 10, 70), body = rowBrightness(top, 25, 10, 70);
        EXPECT_GT(surface, body + 15) << c.key;
        // The side next to open space is darker than the body beside it; the underside has a
        // rim of its own (dark, or lit from below in the volcano).
        int side = 0, inner = 0;
        for (int y = 10; y < 30; ++y) side += brightness(pixel(top, 79, y)), inner += brightness(pixel(top, 72, y));
        EXPECT_LT(side, inner - 10 * 20) << c.key;
        EXPECT_GT(std::abs(rowBrightness(top, 39, 10, 70) - body), 10) << c.key;
        // The ground that starts at the seam goes on across it: no lit edge there, unlike
        // the block that starts lower.
        const Raster& bottom = *s->backdropBottom;
        EXPECT_GT(rowBrightness(bottom, 30, 64, 96), rowBrightness(bottom, 0, 4, 36) + 15) << c.key;
    }
}

TEST(Backdrop, TheSettingRecoloursTheGroundButKeepsItsShapeAndGlow) {
    std::vector<std::vector<uint32_t>> looks;
    KeyedStage plain(FINISHSTAGE, "11");  // the factory grows nothing over its edges
    for (const auto& c : SETTINGS) {
        KeyedStage s(FINISHSTAGE, c.key);
        int grown = 0;
        for (bool upper : {true, false}) {
            const Raster& r = *(upper ? s->backdropTop : s->backdropBottom);
            const Raster& shape = *(upper ? plain->backdropTop : plain->backdropBottom);
            ASSERT_EQ(r.pixels.size(), shape.pixels.size()) << c.key;
            for (std::size_t i = 0; i < r.pixels.size(); ++i) {
                if (opacity(r.pixels[i]) == opacity(shape.pixels[i])) continue;
                // Only growth over the edges (grass, roots, drips) covers the glow, and wholly.
                ++grown;
                EXPECT_EQ(opacity(r.pixels[i]), 0xFFu) << c.key << " at " << i;
                EXPECT_EQ(shape.pixels[i] & 0xFFFFFF00u, 0u) << c.key << " at " << i;
            }
            if (upper) {
                for (const auto& other : looks) EXPECT_NE(other, r.pixels) << c.key;
                looks.push_back(r.pixels);
            }
        }
        EXPECT_EQ(grown > 0, c.setting != StageSetting::factory) << c.key;
    }
}

// The engine takes the setting from its stage key: stage 26 is in the caves like stage 6,
// and the same ground comes out every time.
TEST(Backdrop, TheStageKeyChoosesTheSetting) {
    KeyedStage six(FINISHSTAGE, "6"), again(FINISHSTAGE, "6"), later(FINISHSTAGE, "26"), one(FINISHSTAGE, "1"),
        published(FINISHSTAGE, "published_6");
    EXPECT_EQ(six->backdropTop->pixels, again->backdropTop->pixels);
    EXPECT_EQ(six->backdropTop->pixels, later->backdropTop->pixels);
    EXPECT_NE(six->backdropTop->pixels, one->backdropTop->pixels);
    EXPECT_EQ(one->backdropBottom->pixels, published->backdropBottom->pixels);
}

}  // namespace
}  // namespace halvo
