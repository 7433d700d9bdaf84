// The lookup of solid pieces near a body answers what a walk over every piece answers: on
// random stages, with the halves slid anywhere, for bodies anywhere, and for bodies that a
// piece pushes far away in the middle of the walk.

#include "sim/solid_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sim/collision.h"
#include "test_support.h"

namespace halvo {
namespace {

std::string randomStage(std::mt19937& rng) {
    std::uniform_int_distribution<int> cell(-60, 60), row(-12, 11), count(0, 40);
    std::uniform_real_distribution<double> odd(-3, 3);
    auto size = [&]() -> std::string {
        switch (rng() % 8) {
        case 0: return "0.5";
        case 1: return std::to_string(odd(rng));  // negative widths too
        case 2: return "200";                     // wider than the columns keep
        case 3: return "nan";
        default: return std::to_string(1 + rng() % 4);
        }
    };
    auto at = [&]() -> std::string {
        if (rng() % 30 == 0) return "1e15";  // too far out for columns
        return std::to_string(cell(rng)) + (rng() % 4 ? "" : ".5");
    };
    std::string blocks, doors, switches, bouncies;
    for (int i = count(rng); i > 0; --i) {
        blocks += "<b x=\"" + at() + "\" y=\"" + std::to_string(row(rng)) + "\" sx=\"" + size() + "\" sy=\"1\" />";
    }
    for (int i = count(rng) / 4; i > 0; --i) {
        doors += "<b x=\"" + at() + "\" y=\"" + std::to_string(row(rng)) + "\" sx=\"" + size() + "\" sy=\"2\" door=\"" +
                 std::to_string(1 + rng() % 4) + "\" />";
    }
    for (int i = count(rng) / 4; i > 0; --i) switches += "<b x=\"" + at() + "\" y=\"" + std::to_string(row(rng)) + "\" />";
    for (int i = count(rng) / 8; i > 0; --i) bouncies += "<b x=\"" + at() + "\" y=\"" + std::to_string(row(rng)) + "\" />";
    return test::stage("<blocks>" + blocks + "</blocks><doors>" + doors + "</doors><switches>" + switches +
                       "</switches><bouncies>" + bouncies + "</bouncies>");
}

TEST(SolidIndex, NearPiecesAreWhatAWalkOverAllOfThemFinds) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> where(-3000, 3000), width(0, 120), slide(-2000, 2000);
    for (int trial = 0; trial < 200; ++trial) {
        test::Stage s(randomStage(rng), true);  // in the editor: no backdrop to draw
        HalvosEngine& e = *s;
        e.blockLayerTop->x = std::round(slide(rng) / 40) * 40 + (trial % 3 ? 0 : 13.25);
        e.blockLayerBottom->x = std::round(slide(rng) / 40) * 40;
        e.lineUpLayers();
        for (int q = 0; q < 20; ++q) {
            double x0 = where(rng), x1 = x0 + width(rng), y0 = -520 + 1040 * (q / 20.0), y1 = y0 + 80;
            // A body that a piece it meets throws far aside, as a wall throws a monster that
            // stood inside it: the rest of the walk sees it there.
            auto run = [&](bool near) {
                double bx0 = x0, bx1 = x1;
                std::vector<const Piece*> met;
                auto visit = [&](Piece& p) {
                    if (!mayTouch(p, bx0, y0, bx1, y1)) return;
                    met.push_back(&p);
                    if (met.size() == 2 && q % 2) bx0 += 700, bx1 += 700;
                };
                if (near) e.forEachSolidNear(true, [&] { return std::pair{bx0, bx1}; }, visit);
                else e.forEachSolid(visit);
                return met;
            };
            ASSERT_EQ(run(true), run(false)) << "trial " << trial << " query " << q;
        }
    }
}

TEST(SolidIndex, LayerCoordinatesLeaveTheOffsetsOut) {
    test::Stage s(test::stage("<blocks><b x=\"0\" y=\"1\" sx=\"1\" sy=\"1\" /><b x=\"10\" y=\"1\" sx=\"1\" sy=\"1\" />"
                              "</blocks>"));
    s->blockLayerBottom->x = -400;  // the second block now stands at engine x 0
    s->lineUpLayers();
    auto found = [&](bool engine) {
        std::vector<const Piece*> met;
        s->forEachSolidNear(engine, [] { return std::pair{10.0, 10.0}; }, [&](Piece& p) { met.push_back(&p); });
        return met;
    };
    EXPECT_EQ(found(true), std::vector<const Piece*>{s->blocks[1].get()});
    EXPECT_EQ(found(false), std::vector<const Piece*>{s->blocks[0].get()});
}

}  // namespace
}  // namespace halvo
