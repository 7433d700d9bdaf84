// Circuits: what carries power, what opens an electric door, the wires' looks, the seam, the
// switch step, the cue, and stages far larger than any built-in one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "sim/player.h"
#include "test_support.h"

namespace halvo {
namespace {

using test::Stage;
using test::stage;

// Entries of a cell section: {{x, y}, ...} in cells.
std::string cells(const std::string& section, std::vector<std::pair<int, int>> at) {
    std::string t = "<" + section + ">";
    for (auto [x, y] : at) {
        t += "<b x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" />";
    }
    return t + "</" + section + ">";
}

std::string door(int x, int y, int sx, int sy, int kind) {
    return "<doors><b x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" sx=\"" +
           std::to_string(sx) + "\" sy=\"" + std::to_string(sy) + "\" door=\"" +
           std::to_string(kind) + "\" /></doors>";
}

// The wires' powered flags as a string, "1" for powered, in list order.
std::string powered(HalvosEngine& e) {
    std::string s;
    for (auto& w : e.wires) s += w->active ? '1' : '0';
    return s;
}

int circuitCues(Stage& s) {
    int n = 0;
    for (const auto& id : s.audio().startedIds()) n += id == "circuit";
    return n;
}

// Power flows from a battery or a pressed switch into the wires beside it and from wire to
// wire, and nowhere else. Rows 3 and 4 of the bottom half, clear of the seam.
TEST(Circuits, PowerFlowsOnlyFromSourcesAlongWires) {
    struct Case {
        const char* name;
        std::string inner;
        const char* expected;
    } cases[] = {
        {"a battery beside a chain",
         cells("batts", {{0, 3}}) + cells("wires", {{1, 3}, {2, 3}, {2, 4}}), "111"},
        {"a battery in a wire's cell, chains on its sides",
         cells("batts", {{1, 3}}) + cells("wires", {{1, 3}, {2, 3}, {0, 3}}), "000"},
        {"two chains on one battery",
         cells("batts", {{1, 3}}) + cells("wires", {{0, 3}, {2, 3}, {3, 3}, {1, 4}}), "1111"},
        {"not through an unpressed switch",
         cells("batts", {{0, 3}}) + cells("wires", {{1, 3}, {3, 3}}) + cells("switches", {{2, 3}}),
         "10"},
        {"a battery between two chains powers both",
         cells("batts", {{1, 3}}) + cells("wires", {{0, 3}, {2, 3}}), "11"},
        {"not through a door",
         cells("batts", {{0, 3}}) + cells("wires", {{1, 3}, {3, 3}}) + door(2, 3, 1, 1, 1), "10"},
        {"not diagonally", cells("batts", {{0, 3}}) + cells("wires", {{1, 4}}), "0"},
        {"not across a gap", cells("batts", {{0, 3}}) + cells("wires", {{2, 3}}), "0"},
        {"across the lined-up seam",
         cells("batts", {{0, 1}}) + cells("wires", {{0, 0}, {0, -1}, {0, -2}}), "111"},
        {"an unpressed switch is no source", cells("switches", {{0, 3}}) + cells("wires", {{1, 3}}),
         "0"},
    };
    for (const auto& c : cases) {
        Stage s(stage(c.inner));
        EXPECT_EQ(powered(*s), c.expected) << c.name;
    }
}

TEST(Circuits, ACarriedBatteryIsNeitherSourceNorContact) {
    // In the seam row, where every pass rebuilds the shape.
    Stage s(stage(cells("batts", {{0, 0}}) + cells("wires", {{1, 0}})));
    ASSERT_EQ(powered(*s), "1");
    EXPECT_EQ(s->wires[0]->touching, "L");
    s->batts[0]->carried = s->player.get();
    s->checkShiftChange();
    EXPECT_EQ(powered(*s), "0");
    EXPECT_EQ(s->wires[0]->touching, "NONE");
    EXPECT_TRUE(s->wires[0]->color.isIdentity());
}

// An electric door 2 x 2 cells at cells (3..4, 2..3); one wire, powered by a battery away
// from the door, or not powered at all.
TEST(Circuits, AnElectricDoorOpensWhileAPoweredWireTouchesASide) {
    struct Case {
        const char* name;
        std::pair<int, int> wire;
        std::vector<std::pair<int, int>> batt;
        int kind;
        double galpha;
    } cases[] = {
        {"left", {2, 3}, {{1, 3}}, 1, 0},
        {"right", {5, 2}, {{6, 2}}, 1, 0},
        {"above", {4, 1}, {{4, 0}}, 1, 0},
        {"below", {3, 4}, {{3, 5}}, 1, 0},
        {"diagonal below left", {2, 4}, {{1, 4}}, 1, 1},
        {"diagonal above right", {5, 1}, {{6, 1}}, 1, 1},
        {"unpowered", {2, 3}, {}, 1, 1},
        {"a key door", {2, 3}, {{1, 3}}, BuildingBlock::DOORKEYRED, 1},
    };
    for (const auto& c : cases) {
        Stage s(
            stage(door(3, 2, 2, 2, c.kind) + cells("wires", {c.wire}) + cells("batts", c.batt)));
        EXPECT_EQ(s->doors[0]->galpha, c.galpha) << c.name;
    }
    Stage lone(stage(door(3, 2, 2, 2, 1)));
    EXPECT_EQ(lone->doors[0]->galpha, 1);
}

// The look follows the contact letters: one per side names a look, a repeat names none.
TEST(Circuits, AWiresShapeNamesTheSidesItMeets) {
    struct Case {
        const char* name;
        std::string inner;
        const char* touching;
        const char* look;  // "" for the bare first frame
    } cases[] = {
        {"alone", cells("wires", {{0, 3}}), "NONE", "NONE"},
        {"R then L becomes LR", cells("wires", {{0, 3}, {1, 3}, {-1, 3}}), "LR", "LR"},
        {"B then T becomes TB", cells("wires", {{0, 3}, {0, 4}, {0, 2}}), "TB", "TB"},
        {"all four", cells("wires", {{0, 3}, {0, 2}, {0, 4}, {-1, 3}, {1, 3}}), "TBLR", "TBLR"},
        {"a battery above, a switch below",
         cells("wires", {{0, 3}}) + cells("batts", {{0, 2}}) + cells("switches", {{0, 4}}), "TB",
         "TB"},
        {"an electric door on the right", cells("wires", {{0, 3}}) + door(1, 2, 1, 3, 1), "R", "R"},
        {"an electric door below", cells("wires", {{0, 3}}) + door(-1, 4, 3, 1, 1), "B", "B"},
        {"a key door gives nothing", cells("wires", {{0, 3}}) + door(1, 3, 1, 1, 3), "NONE",
         "NONE"},
        {"a wire and a battery both above",
         cells("wires", {{0, 3}, {0, 2}}) + cells("batts", {{0, 2}}), "TT", ""},
        {"wires first, then batteries",
         cells("wires", {{0, 3}, {0, 2}, {0, 4}}) + cells("batts", {{0, 2}}), "TBT", ""},
    };
    for (const auto& c : cases) {
        Stage s(stage(c.inner));
        const Wire& w = *s->wires[0];
        EXPECT_EQ(w.touching, c.touching) << c.name;
        EXPECT_EQ(w.currentLabel(), c.look) << c.name;
    }
}

// After the first pass only the seam rows are rebuilt: a wire elsewhere keeps its shape even
// when its neighbour goes.
TEST(Circuits, LaterPassesRebuildOnlyTheSeamRows) {
    Stage s(stage(cells("wires", {{0, 3}, {1, 3}, {0, 0}, {1, 0}})));
    ASSERT_EQ(s->wires[0]->touching, "R");
    s->removeWire(s->wires[3].get());
    s->removeWire(s->wires[1].get());
    EXPECT_EQ(s->wires[0]->touching, "R");  // kept from the first pass
    EXPECT_EQ(s->wires[1]->touching, "NONE");
    EXPECT_EQ(s->wires[1]->currentLabel(), "NONE");
}

struct Seam : Stage {
    // A battery under a bottom seam-row wire, a top chain above it, and an electric door
    // beside the top chain.
    Seam()
        : Stage(stage(cells("batts", {{0, 1}}) + cells("wires", {{0, 0}, {0, -1}, {0, -2}}) +
                      door(1, -2, 1, 1, 1))) {}
    void slideTop(double offset) {
        engine->blockLayerTop->x = offset;
        engine->blockLayerTop->X = std::round(offset / 40) * 40;
        engine->checkShiftChange();
    }
};

TEST(Circuits, AChainAcrossTheSeamConductsOnlyWhileLinedUp) {
    Seam s;
    EXPECT_EQ(powered(*s), "111");
    EXPECT_EQ(s->doors[0]->galpha, 0);
    for (double cut : {40.0, 20.0, 0.25, -40.0}) {
        s.slideTop(cut);
        EXPECT_EQ(powered(*s), "100") << cut;
        EXPECT_EQ(s->doors[0]->galpha, 1) << cut;
    }
    s.slideTop(-40);
    EXPECT_EQ(s->wires[0]->touching, "B");  // the seam rows lose the contact across
    EXPECT_EQ(s->wires[1]->touching, "T");
    EXPECT_EQ(s->wires[2]->touching, "BR");  // above the seam rows, the shape stays
    s.slideTop(0);
    EXPECT_EQ(powered(*s), "111");
    EXPECT_EQ(s->doors[0]->galpha, 0);
    EXPECT_EQ(s->wires[0]->touching, "TB");
    EXPECT_EQ(s->wires[1]->touching, "TB");
}

TEST(Circuits, ARepeatedLetterKeepsTheLookAWireHad) {
    // The bottom seam-row wire first stands alone; a slide brings a top wire and a battery
    // sharing one cell above it.
    Stage s(stage(cells("wires", {{0, 0}, {1, -1}}) + cells("batts", {{1, -1}})));
    ASSERT_EQ(s->wires[0]->currentLabel(), "NONE");
    s->blockLayerTop->x = s->blockLayerTop->X = -40;
    s->checkShiftChange();
    EXPECT_EQ(s->wires[0]->touching, "TT");
    EXPECT_EQ(s->wires[0]->currentLabel(), "NONE");
    s->batts[0]->carried = s->player.get();
    s->checkShiftChange();
    EXPECT_EQ(s->wires[0]->currentLabel(), "T");
}

TEST(Circuits, NewlyPoweredWiresPlayOneCueAndThoseAlreadyPoweredNone) {
    // Powered from the start: no cue at the build, none at a repeat.
    Stage lit(stage(cells("batts", {{0, 3}}) + cells("wires", {{1, 3}, {2, 3}})));
    lit->checkShiftChange();
    EXPECT_EQ(circuitCues(lit), 0);
    EXPECT_FALSE(lit->wires[0]->color.isIdentity());
    EXPECT_EQ(lit->wires[0]->color.redOffset, 255);
    EXPECT_EQ(lit->wires[0]->color.greenOffset, 169);
    EXPECT_EQ(lit->wires[0]->color.alphaMultiplier, 1);

    // A switch that lights five wires at once.
    Stage s(stage(cells("switches", {{0, 3}}) +
                  cells("wires", {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}})));
    EXPECT_EQ(circuitCues(s), 0);
    EXPECT_TRUE(s->wires[0]->color.isIdentity());  // the start's tint comes off unpowered wires
    s->switches[0]->active = true;
    Random chance = s.platform.random;  // the draw that picks the sparking wire
    s->checkShiftChange();
    EXPECT_EQ(powered(*s), "11111");
    EXPECT_EQ(circuitCues(s), 1);
    // One burst, at the centre of the wire that the draw picks among the five.
    const Wire& chosen = *s->wires[static_cast<size_t>(std::floor(chance.next() * 5))];
    size_t sparks = s->sparkEffects.size();
    ASSERT_GE(sparks, 5u);
    ASSERT_LE(sparks, 10u);
    for (auto& spark : s->sparkEffects) {
        EXPECT_EQ(spark->x, chosen.x + 20);
        EXPECT_EQ(spark->y, chosen.y + 20);
    }
    s->checkShiftChange();
    EXPECT_EQ(circuitCues(s), 1);
    EXPECT_EQ(s->sparkEffects.size(), sparks);
}

TEST(Circuits, TheSwitchStepPressesAndReleasesOnlyOnChange) {
    Stage s(stage(cells("switches", {{0, 3}}) + cells("wires", {{1, 3}, {2, 3}}) +
                  door(3, 3, 1, 1, 1)));
    Switch& sw = *s->switches[0];
    sw.tempActive = true;
    s->loop_checkSwitches();
    EXPECT_TRUE(sw.active);
    EXPECT_FALSE(sw.tempActive);
    EXPECT_TRUE(s->checkShiftNow);
    EXPECT_EQ(sw.currentLabel(), "on");
    s->checkShiftChange();
    EXPECT_EQ(powered(*s), "11");
    EXPECT_EQ(s->doors[0]->galpha, 0);

    s->checkShiftNow = false;
    sw.tempActive = true;  // still pressed: no change
    s->loop_checkSwitches();
    EXPECT_FALSE(s->checkShiftNow);

    s->loop_checkSwitches();  // nothing stood on it
    EXPECT_FALSE(sw.active);
    EXPECT_TRUE(s->checkShiftNow);
    EXPECT_EQ(sw.currentLabel(), "off");
    s->checkShiftChange();
    EXPECT_EQ(powered(*s), "00");
    EXPECT_EQ(s->doors[0]->galpha, 1);
}

TEST(Circuits, TheRobotStandingOnASwitchOpensTheDoorInTheSameFrame) {
    Stage s(stage(cells("switches", {{0, 3}}) + cells("wires", {{1, 3}}) + door(2, 3, 1, 1, 1) +
                  "<gate x=\"-10\" y=\"-10\" />"));
    s->startEngine();
    Player& robot = *s->player;
    robot.x = 20, robot.y = 120;
    robot.v = {0, 0};
    s.platform.runFrame();
    EXPECT_TRUE(s->switches[0]->active);
    EXPECT_EQ(s->doors[0]->galpha, 0);
    robot.x = -300, robot.y = -300;  // off the switch, in the air
    s.platform.runFrame();
    EXPECT_FALSE(s->switches[0]->active);
    EXPECT_EQ(s->doors[0]->galpha, 1);
}

// --- The rules written out pair by pair, against which the engine's passes are checked ---

Point enginePos(const Node& n) { return {n.x + n.parent()->x, n.y}; }
double roundHalfUp(double v) { return std::floor(v + 0.5); }  // exact for the values below

struct Expected {
    std::vector<std::string> touching;
    std::string powered;
    std::vector<double> galpha;
};

Expected referencePasses(HalvosEngine& e) {
    const size_t n = e.wires.size();
    std::vector<std::string> tb(n), lr(n);
    std::vector<bool> rebuilt(n);
    auto seam = [&](size_t i) { return e.wires[i]->y == 0 || e.wires[i]->y == -40; };
    for (size_t i = 0; i < n; ++i) {
        rebuilt[i] = !e.checkedWires || seam(i);
        if (!rebuilt[i]) tb[i] = e.wires[i]->touchingTB, lr[i] = e.wires[i]->touchingLR;
    }
    auto give = [&](size_t k, char c) {
        if (rebuilt[k]) (c == 'T' || c == 'B' ? tb[k] : lr[k]) += c;
    };
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (e.checkedWires && !seam(i) && !seam(j)) continue;
            Point a = enginePos(*e.wires[i]), b = enginePos(*e.wires[j]);
            a = {roundHalfUp(a.x), roundHalfUp(a.y)}, b = {roundHalfUp(b.x), roundHalfUp(b.y)};
            if (a.x == b.x && b.y - a.y == -40) {
                give(i, 'T'), give(j, 'B');
            } else if (a.x == b.x && b.y - a.y == 40) {
                give(i, 'B'), give(j, 'T');
            }
            if (a.y == b.y && b.x - a.x == -40) {
                give(i, 'L'), give(j, 'R');
            } else if (a.y == b.y && b.x - a.x == 40) {
                give(i, 'R'), give(j, 'L');
            }
        }
    }
    auto cellContacts = [&](size_t i, Point w, Point p) {
        if (p.x == w.x && p.y - w.y == -40) give(i, 'T');
        if (p.x == w.x && p.y - w.y == 40) give(i, 'B');
        if (p.y == w.y && p.x - w.x == -40) give(i, 'L');
        if (p.y == w.y && p.x - w.x == 40) give(i, 'R');
    };
    for (size_t i = 0; i < n; ++i) {
        if (!rebuilt[i]) continue;
        Point w = enginePos(*e.wires[i]);
        for (auto& b : e.batts) {
            if (!b->carried) cellContacts(i, w, enginePos(*b));
        }
        for (auto& s : e.switches) cellContacts(i, w, enginePos(*s));
        for (auto& d : e.doors) {
            if (d->door != 1) continue;
            Point p = enginePos(*d);
            double l = p.x, t = p.y, r = l + 40 * d->scaleX, btm = t + 40 * d->scaleY;
            if (l <= w.x && w.x < r) {
                if (btm == w.y) give(i, 'T');
                if (t == w.y + 40) give(i, 'B');
            }
            if (t <= w.y && w.y < btm) {
                if (r == w.x) give(i, 'L');
                if (l == w.x + 40) give(i, 'R');
            }
        }
    }
    Expected x;
    for (size_t i = 0; i < n; ++i) {
        if (lr[i] == "RL") lr[i] = "LR";
        if (tb[i] == "BT") tb[i] = "TB";
        x.touching.push_back(tb[i] + lr[i] == "" ? "NONE" : tb[i] + lr[i]);
    }

    std::vector<bool> on(n);
    std::function<void(const Node*, Point)> recurse = [&](const Node* src, Point s) {
        for (size_t i = 0; i < n; ++i) {
            if (e.wires[i].get() == src || on[i]) continue;
            Point w = enginePos(*e.wires[i]);
            if ((w.x == s.x && std::abs(w.y - s.y) == 40) ||
                (w.y == s.y && std::abs(w.x - s.x) == 40)) {
                on[i] = true;
                recurse(e.wires[i].get(), w);
            }
        }
    };
    for (auto& b : e.batts) {
        bool inWire = false;
        for (auto& w : e.wires) inWire = inWire || (w->x == b->x && w->y == b->y);
        if (!b->carried && !inWire) recurse(b.get(), enginePos(*b));
    }
    for (auto& s : e.switches) {
        if (s->active) recurse(s.get(), enginePos(*s));
    }
    for (size_t i = 0; i < n; ++i) x.powered += on[i] ? '1' : '0';
    for (auto& d : e.doors) {
        double galpha = d->door == 1 ? 1 : d->galpha;
        Point p = enginePos(*d);
        double l = p.x, t = p.y, r = l + 40 * d->scaleX, btm = t + 40 * d->scaleY;
        for (size_t i = 0; i < n && d->door == 1; ++i) {
            Point w = enginePos(*e.wires[i]);
            if (!on[i]) continue;
            if ((l <= w.x && w.x < r && (w.y == btm || w.y + 40 == t)) ||
                (t <= w.y && w.y < btm && (w.x == r || w.x + 40 == l))) {
                galpha = 0;
            }
        }
        x.galpha.push_back(galpha);
    }
    return x;
}

// Crowded random stages around the seam, with pieces sharing cells, halves standing at
// whole, half and odd offsets, batteries carried or caught between cells, and switches
// pressed at random.
TEST(Circuits, TheEnginesPassesMatchThePairByPairRules) {
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const double offsets[] = {0, 40, -40, 80, 20, 0.5, -0.5, 0.4, 39.6, -79.5, 0.1, -0.3, 1e-14};
    for (int trial = 0; trial < 150; ++trial) {
        std::vector<std::pair<int, int>> w, b, sw;
        for (int i = pick(5, 30); i > 0; --i) w.push_back({pick(-4, 4), pick(-3, 2)});
        for (int i = pick(0, 4); i > 0; --i) b.push_back({pick(-4, 4), pick(-3, 2)});
        for (int i = pick(0, 3); i > 0; --i) sw.push_back({pick(-4, 4), pick(-3, 2)});
        std::string doors;
        for (int i = pick(0, 3); i > 0; --i) {
            doors += "<b x=\"" + std::to_string(pick(-4, 4)) + "\" y=\"" +
                     std::to_string(pick(-3, 2)) + "\" sx=\"" + std::to_string(pick(1, 2)) +
                     "\" sy=\"" + std::to_string(pick(1, 2)) + "\" door=\"" +
                     std::to_string(pick(1, 2)) + "\" />";
        }
        Stage s(stage(cells("wires", w) + cells("batts", b) + cells("switches", sw) + "<doors>" +
                      doors + "</doors>"));
        for (int pass = 0; pass < 6; ++pass) {
            if (pass == 0) s->checkedWires = false;  // a stage's first pass, once more
            if (pass > 0) {
                s->blockLayerTop->x = offsets[pick(0, 12)];
                s->blockLayerBottom->x = offsets[pick(0, 12)];
                s->lineUpLayers();
                for (auto& sw : s->switches) sw->active = pick(0, 1);
                for (auto& bt : s->batts) {
                    bt->carried = pick(0, 3) == 0 ? s->player.get() : nullptr;
                    bt->y = std::round(bt->y / 40) * 40 + (pick(0, 4) == 0 ? 0.5 : 0);
                }
            }
            Expected x = referencePasses(*s);
            s->checkWires();
            s->checkBatts();
            for (size_t i = 0; i < s->wires.size(); ++i) {
                ASSERT_EQ(s->wires[i]->touching, x.touching[i])
                    << "trial " << trial << " pass " << pass << " wire " << i;
            }
            ASSERT_EQ(powered(*s), x.powered) << "trial " << trial << " pass " << pass;
            for (size_t i = 0; i < s->doors.size(); ++i) {
                ASSERT_EQ(s->doors[i]->galpha, x.galpha[i])
                    << "trial " << trial << " pass " << pass << " door " << i;
            }
        }
    }
}

// A stage from outside may be far larger than any built-in one: a chain of 19,897 wires (near
// the bound on a stage's pieces) fed at one end lights to its far end, and two cells stacked
// with thousands of wires each keep their letters short.
TEST(Circuits, HugeStagesNeitherOverflowNorHoard) {
    // A snake: rows 3, 5, 7, ... joined at alternate ends by a wire in between.
    std::vector<std::pair<int, int>> chain;
    for (int row = 0; row < 197; ++row) {
        for (int i = 0; i < 100; ++i) chain.push_back({row % 2 ? 99 - i : i, 3 + 2 * row});
        chain.push_back({row % 2 ? 0 : 99, 4 + 2 * row});
    }
    Stage s(stage(cells("batts", {{-1, 3}}) + cells("wires", chain)));
    ASSERT_EQ(s->wires.size(), 19897u);
    EXPECT_TRUE(s->wires.back()->active);
    EXPECT_EQ(s->wires.back()->touching, "T");

    std::vector<std::pair<int, int>> stacked(4000, {0, 3});
    stacked.resize(8000, {0, 4});
    Stage heap(stage(cells("wires", stacked)));
    EXPECT_EQ(heap->wires[0]->touching.size(), 8u);
    EXPECT_EQ(heap->wires[0]->touching, "BBBBBBBB");
    EXPECT_EQ(heap->wires[0]->currentLabel(), "");
}

}  // namespace
}  // namespace halvo
