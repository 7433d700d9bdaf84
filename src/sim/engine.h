#pragma once
// HalvosEngine holds one running stage: the layers of the two halves, the piece lists, the
// robot, the monsters and the input controller. The shell makes one for each stage started
// (see makeEngine) and destroys it when the stage ends.

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clip.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/node.h"
#include "platform/signal.h"
#include "sim/pieces.h"
#include "sim/solid_index.h"
#include "sim/tuning.h"
#include "world/stage_description.h"

namespace halvo {

class Platform;
class Player;
class PlayerControl;
class Enemy;

// One layer of a half. Layers move only sideways; a block layer also carries the target
// offset X toward which the sliding step eases it.
class Layer : public Node {
public:
    double X = 0;  // target offset, a whole number of cells
    bool moving = false;
};

template <typename T>
using PieceList = std::vector<std::unique_ptr<T>>;

// The engine is the host of its clips' frame scripts: their chance draws come from its
// platform's random source, and their sounds and the robot's frame actions go through it.
class HalvosEngine : public Node, public ClipHost {
public:
    static constexpr double GRAVITY = tuning::GRAVITY;
    static constexpr double GENRES = tuning::GENRES;
    static constexpr double GROUNDRES = tuning::GROUNDRES;
    static constexpr double WALKSPEED = tuning::WALKSPEED;
    static constexpr double MAXAIRSPEED = tuning::MAXAIRSPEED;
    static constexpr double JUMPSPEEDY = tuning::JUMPSPEEDY;
    static constexpr double JUMPSPEEDX = tuning::JUMPSPEEDX;
    static constexpr double BLOCKSIZE = halvo::BLOCKSIZE;
    static constexpr int WINWAIT = tuning::WINWAIT;
    static constexpr int LOSSWAIT = tuning::LOSSWAIT;

    explicit HalvosEngine(Platform& platform);
    ~HalvosEngine() override;

    Platform& platform;
    // The outcome, with the stage key: after the end wait, or at once when the player gives
    // up. A handler may destroy the engine; nothing of it is touched after the report.
    Signal<bool, const std::string&> ended;
    // The node whose placement in the window maps window pixels to canvas units, for the
    // touch input; none means the canvas fills the window unscaled.
    const Node* touchSpace = nullptr;
    std::string stageNum;
    bool editor = false;
    Point stageSize;
    bool win = false, dead = false;
    std::unique_ptr<Timer> endTimer;
    bool checkShiftNow = false;
    bool checkedWires = false;
    bool paused = false;
    double spawnX = -220, spawnY = -240;
    double roundTime = 0;

    std::unique_ptr<Layer> dirtLayerTop, dirtLayerBottom, blockLayerTop, blockLayerBottom,
        playerLayer, wireLayerTop, wireLayerBottom, carryLayerTop, carryLayerBottom,
        effectsLayerTop, effectsLayerBottom;
    // In editor mode, every piece as it is added (the gate and the monsters too), so that the
    // editor gives it its handles; the rules of play know nothing more of the editor.
    Signal<Clip&> pieceAdded;
    std::unique_ptr<PlayerControl> control;
    std::unique_ptr<Player> player;

    // The piece lists exist once the stage is built.
    bool built = false;
    PieceList<BuildingBlock> blocks, tubeBlocks, doors, lavas;
    PieceList<Wire> wires;
    PieceList<Battery> batts;
    PieceList<Switch> switches;
    PieceList<Key> keys;
    PieceList<Tazer> tazers;
    PieceList<BouncyBlock> bouncies;
    PieceList<Enemy> enemies;
    PieceList<Clip> sparkEffects, smokeEffects;
    std::unique_ptr<Gate> gate;
    // The backdrop rasters of the halves, or none.
    std::unique_ptr<Raster> backdropTop, backdropBottom;

    void init();
    // Editor mode: the stage is built for editing (no backdrop, plain blocks shown, no hiding of
    // blocks out of view) and every piece is announced through pieceAdded. Before the build.
    void initEditor();
    void setSize(Point size) { stageSize = size; }
    // Builds the pieces of the parsed stage text, once, and keeps its key.
    void buildFromXML(const StageDescription& stage, const std::string& key);
    // The pieces as the stage text describes them: where they were put, not where play
    // has moved them since.
    StageDescription describe() const;

    void addBlock(double x, double y, double sx, double sy, bool tube = false, double door = 0,
                  bool lava = false);
    void addWire(double x, double y);
    void addSwitch(double x, double y);
    void addBatt(double x, double y);
    void addKey(double x, double y, double type);
    void addTazer(double x, double y);
    void addBouncyBlock(double x, double y);
    void addEnemy(double x, double y);

    void removeBlock(BuildingBlock* b);
    void removeWire(Wire* w);
    void removeSwitch(Switch* s);
    void removeBatt(Battery* b);
    void removeKey(Key* k);
    void removeTazer(Tazer* t);
    void removeBouncyBlock(BouncyBlock* b);
    void removeEnemy(Enemy* m);

    void gateMoved();
    void destroy();
    bool destroyed() const { return destroyed_; }

    // The frame loop and the outcome.
    void startEngine();
    void loop();
    void pause();
    void unpause();
    void keyboarded(KeyEvent& e);
    // The player gives the stage up (Back, Backspace, the pause panel's Leave): the outcome
    // is a loss, reported at once.
    void giveUp();
    void endTimerComplete();

    double frameChance() override;
    void frameEvent(Clip& clip, int event) override;

    // Re-evaluation after a change that wires, batteries or tubes depend on.
    void checkShiftChange();
    void lineUpLayers();

    // The steps of a frame, in the order the loop runs them.
    void loop_movePlayer();
    void loop_blockPlayer();
    void loop_tubePlayer();
    void loop_followPlayer();
    void loop_animatePlayer();
    void loop_slideLayers();
    void loop_checkWin();
    void loop_moveAndBlockEnemies();
    void loop_monsterPickup();
    void loop_attackPlayer();
    void loop_moveCarriables();
    void loop_checkSwitches();
    void loop_animateEffects();
    void loop_hideBlocks();
    void stageLost();

    // --- circuits (sim/circuits.cpp) ---
    void checkWires();
    void checkBatts();
    // --- end circuits ---

    // --- tubes (sim/tubes.cpp) ---
    void checkTubes();
    // --- end tubes ---

    // --- carrying (sim/carrying.cpp) ---
    // The carry press of the input controller: the robot puts down what it holds, or picks
    // up the nearest free piece within reach.
    void carryBtnPressed();
    // A monster's pick-up or put-down of `piece`.
    void carryPressed(Carriable& piece, Enemy& carrier);
    // --- end carrying ---

    // --- monsters (sim/monsters.cpp) ---
    // --- end monsters ---

    // --- effects (sim/effects.cpp) ---
    // A burst of sparks, or one smoke puff, at (x, y) in the effects layer of the half that
    // y lies in (the top one at y = 0).
    void createSpark(double x, double y);
    void createSmoke(double x, double y);
    // Owns the particles of tube blocks, lava blocks and the gate, whose own lists only
    // point at them.
    PieceList<Clip> blockParticles;
    // --- end effects ---

    // The solid pieces for the robot, in the order it meets them.
    template <typename Fn>
    void forEachSolid(Fn&& fn) {
        for (auto& b : blocks) fn(*b);
        for (auto& b : doors) fn(*b);
        for (auto& b : bouncies) fn(*b);
        for (auto& s : switches) fn(*s);
    }
    // The same, less the pieces that lie too far from a body to meet it. `box` gives the
    // body's x range [x0, x1] as it stands, in engine coordinates, or with `engineCoords`
    // false in the coordinates of each piece's own layer. Pieces come in the same order as
    // above, so the rule does just what it would do walking them all. The handler may move
    // the body; once it has moved half a cell from where the walk began, the rest of the
    // pieces are all walked. It must not add or remove solid pieces.
    template <typename Box, typename Fn>
    void forEachSolidNear(bool engineCoords, Box&& box, Fn&& fn) {
        NearWalk<Box, Fn> walk{*this, engineCoords, box, fn};
        const SolidColumns& cols = solidColumns();
        walk(blocks, &cols.blocks, near_[0]);
        walk(doors, &cols.doors, near_[1]);
        walk(bouncies, nullptr, near_[3]);
        walk(switches, &cols.switches, near_[2]);
    }
    // A walk over lists of pieces near a body, for forEachSolidNear and the rules with lists
    // of their own order.
    template <typename Box, typename Fn>
    struct NearWalk {
        HalvosEngine& engine;
        bool engineCoords;
        Box& box;
        Fn& fn;
        std::pair<double, double> from = box();
        bool drifted = false;

        // Walks `list`, only the pieces `columns` names near the body unless it has none or
        // the body has moved off.
        template <typename List>
        void operator()(List& list, const PieceColumns* columns, std::vector<int>& near) {
            if (drifted || !columns) {
                for (auto& p : list) fn(*p);
                return;
            }
            columns->near(from.first, from.second, engineCoords, near);
            for (int i : near) {
                fn(*list[i]);
                auto [x0, x1] = box();
                if (std::abs(x0 - from.first) < BLOCKSIZE / 2 && std::abs(x1 - from.second) < BLOCKSIZE / 2) continue;
                drifted = true;
                for (std::size_t j = std::size_t(i) + 1; j < list.size(); ++j) fn(*list[j]);
                return;
            }
        }
    };
    // Where the solid pieces that stay put in play lie: plain blocks, doors and switches.
    // Kept until one of them is added, removed, moved or resized: whoever moves one outside
    // the add and remove operations (the editor) says so with solidsChanged.
    struct SolidColumns {
        PieceColumns blocks, doors, switches;
    };
    const SolidColumns& solidColumns();
    void solidsChanged() { solidsChanged_ = true; }

    // The block layer of the half a y belongs to.
    Layer& blockLayerFor(double y) const { return y < 0 ? *blockLayerTop : *blockLayerBottom; }

private:
    template <typename T, typename List>
    T* addCellPiece(List& list, Layer& top, Layer& bottom, double x, double y);
    template <typename T>
    void removeFrom(PieceList<T>& list, T* piece);
    void drawBackdrop(bool top, double left);

    Connection keyConnection_, tickConnection_;
    SolidColumns solidColumns_;
    bool solidsChanged_ = true;
    std::vector<int> near_[4];  // the answers of forEachSolidNear, one list each
    // Pieces taken out by the editor live on until the engine goes, since the handler that
    // removed one may still be running on it.
    std::vector<std::unique_ptr<Node>> removed_;
    bool destroyed_ = false;
};

}  // namespace halvo
