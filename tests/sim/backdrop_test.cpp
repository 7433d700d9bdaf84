#include "sim/backdrop.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace halvo {
namespace {

using test::Stage;
using test::stage;

uint32_t pixel(const Raster& r, int x, int y) { return r.pixels[std::size_t(y) * r.width + x]; }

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
    auto opacity = [](uint32_t p) { return p & 0xFF; };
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

}  // namespace
}  // namespace halvo
