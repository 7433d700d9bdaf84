/*
 * Builds, edits, describes and tears down one running stage. init makes the layers, the robot and
 * the controller and has to come before buildFromXML, which turns a stage description into pieces
 * through the add functions. A piece is owned by its list and merely pointed at by the layer of
 * its half, with its x kept relative to that layer. Changes to indexed solid pieces mark the
 * column index stale, and the next query rebuilds it. describe reverses the build, while destroy
 * cuts the event connections before it releases what they use.
 */
#include "sim/engine.h"

#include <algorithm>
#include <cmath>

#include "assets/frame_events.h"
#include "audio/sound_control.h"
#include "platform/platform.h"
#include "sim/backdrop.h"
#include "sim/collision.h"
#include "sim/enemy.h"
#include "sim/player.h"
#include "sim/player_control.h"
#include "world/stage_setting.h"

namespace halvo {

HalvosEngine::HalvosEngine(Platform& p) : platform(p) {}

HalvosEngine::~HalvosEngine() {
    if (!destroyed_) destroy();
}

void HalvosEngine::init() {
    clipHost = this;
    for (auto* layer : {&dirtLayerTop, &dirtLayerBottom, &blockLayerTop, &blockLayerBottom,
                        &playerLayer, &wireLayerTop, &wireLayerBottom, &carryLayerTop,
                        &carryLayerBottom, &effectsLayerTop, &effectsLayerBottom}) {
        *layer = std::make_unique<Layer>();
        addChild(layer->get());
    }
    dirtLayerTop->name = "dirtLayerTop", dirtLayerBottom->name = "dirtLayerBottom";
    blockLayerTop->name = "blockLayerTop", blockLayerBottom->name = "blockLayerBottom";
    playerLayer->name = "playerLayer";
    wireLayerTop->name = "wireLayerTop", wireLayerBottom->name = "wireLayerBottom";
    carryLayerTop->name = "carryLayerTop", carryLayerBottom->name = "carryLayerBottom";
    effectsLayerTop->name = "effectsLayerTop", effectsLayerBottom->name = "effectsLayerBottom";

    player = std::make_unique<Player>();
    player->x = spawnX;
    player->y = spawnY;
    playerLayer->addChild(player.get());

    // The controller takes a reference to the robot, so the robot is made first; the robot in turn
    // gets its pointers to the controller and engine before its init runs.
    control = std::make_unique<PlayerControl>(platform.root, *this, *player);
    control->x = -512;
    control->y = -480;
    addChild(control.get());

    player->control = control.get();
    player->engine = this;
    player->init();

    // The handler captures this engine, so the connection is kept for destroy to cut.
    keyConnection_ = platform.root.keyDown.connect([this](KeyEvent& e) { keyboarded(e); });
}

void HalvosEngine::initEditor() { editor = true; }

void HalvosEngine::buildFromXML(const StageDescription& stage, const std::string& key) {
    stageNum = key;
    // A second call changes the key but adds no pieces.
    if (built) return;
    built = true;

    // The backdrop of each half starts at the leftmost of 0 and its plain blocks' left edges.
    double leftTop = 0, leftBottom = 0;
    for (const auto& b : stage.blocks) {
        addBlock(b.x, b.y, b.sx, b.sy);
        double& left = b.y < 0 ? leftTop : leftBottom;
        // Starting from 0 means blocks to the right never pull the edge inward: blocks at columns
        // -3 and 5 give -3 * BLOCKSIZE, and a lone block at 5 gives 0. The finite check keeps an
        // infinite x from becoming the edge.
        if (std::isfinite(b.x * BLOCKSIZE)) left = std::min(left, b.x * BLOCKSIZE);
    }
    // Made at this point because the block layers hold nothing but plain blocks yet: tubes, doors,
    // lava and the gate join them further down. The plain blocks switch to their "invis" frame
    // only after makeBackdrop has been handed the layers.
    if (!editor) {
        drawBackdrop(false, leftBottom);
        drawBackdrop(true, leftTop);
        for (auto& b : blocks) b->gotoAndStop("invis");
    }
    for (const auto& b : stage.tubeBlocks) addBlock(b.x, b.y, b.sx, b.sy, true);
    for (const auto& b : stage.doors) addBlock(b.x, b.y, b.sx, b.sy, false, b.door);
    for (const auto& b : stage.wires) addWire(b.x, b.y);
    // Wires powered from the start make no connection cue at the first re-evaluation.
    for (auto& w : wires) {
        // Zero multipliers drop the art's own colour, so the offsets alone decide the result: red
        // 255, green 169, blue 0.
        w->color.redMultiplier = w->color.greenMultiplier = w->color.blueMultiplier = 0;
        w->color.redOffset = 255, w->color.greenOffset = 169, w->color.blueOffset = 0;
    }
    for (const auto& b : stage.batts) addBatt(b.x, b.y);
    for (const auto& b : stage.switches) addSwitch(b.x, b.y);
    for (const auto& b : stage.lavas) addBlock(b.x, b.y, b.sx, b.sy, false, 0, true);
    for (const auto& k : stage.keys) addKey(k.x, k.y, k.type);
    for (const auto& b : stage.tazers) addTazer(b.x, b.y);
    for (const auto& b : stage.bouncies) addBouncyBlock(b.x, b.y);
    for (const auto& m : stage.enemies) addEnemy(m.x, m.y);

    gate = std::make_unique<Gate>();
    gate->engine = this;
    gate->x = stage.gate.x * BLOCKSIZE;
    gate->y = stage.gate.y * BLOCKSIZE;
    gate->scaleX = gate->scaleY = 2;
    // The gate goes into the top layer whatever its y; gateMoved then carries it to the layer of
    // its half.
    blockLayerTop->addChild(gate.get());
    gateMoved();
    if (editor) pieceAdded.emit(*gate);

    // Run once the pieces and the gate are in place, because wires, batteries and tubes are
    // evaluated against one another.
    checkShiftChange();
    control->init(stageNum);
    SoundControl::ambientStart();
}

void HalvosEngine::drawBackdrop(bool top, double left) {
    Layer& blockLayer = top ? *blockLayerTop : *blockLayerBottom;
    auto raster = makeBackdrop(blockLayer, left, top, settingOfStage(stageNum));
    // Without a raster the half simply has no backdrop. Otherwise the layer holds a plain pointer
    // and the engine's member keeps the raster alive.
    if (!raster) return;
    (top ? dirtLayerTop : dirtLayerBottom)->addChild(raster.get());
    (top ? backdropTop : backdropBottom) = std::move(raster);
}

void HalvosEngine::addBlock(double x, double y, double sx, double sy, bool tube, double door,
                            bool lava) {
    auto b = std::make_unique<BuildingBlock>();
    b->x = BLOCKSIZE * x;
    b->y = BLOCKSIZE * y;
    b->scaleX = sx;
    b->scaleY = sy;
    b->engine = this;
    PieceList<BuildingBlock>* list = &blocks;
    // A block lands in exactly one list: lava is tested before tube and tube before door, and a
    // block with none of them set stays in the plain list.
    if (lava) {
        b->lava = true;
        b->gotoAndStop("lava");
        list = &lavas;
    } else if (tube) {
        b->tube = true;
        b->gotoAndStop("tube");
        list = &tubeBlocks;
    } else if (door != 0) {
        static const char* looks[] = {"doorElec", "doorKeyRed", "doorKeyBlue", "doorKeyGreen"};
        // Door numbers 1 to 4 choose the look, so door 3 shows looks[2], "doorKeyBlue". Another
        // nonzero number keeps the clip's initial frame but still makes a door.
        for (int kind = 1; kind <= 4; ++kind) {
            if (door == kind) b->gotoAndStop(looks[kind - 1]);
        }
        b->door = door;
        list = &doors;
    }
    Layer& layer = blockLayerFor(y);
    layer.addChild(b.get());
    solidsChanged_ = true;
    // -1 points up and 1 points down, so by default a tube faces the line y = 0 between the
    // halves. The edge checks below turn it round for blocks at the outer rim.
    b->tubePos = y < 0 ? 1 : -1;
    // The target offset X is used, not the x the layer has while sliding, so the block sits on the
    // grid when the slide ends. With X at 2 cells, a block for column 5 is stored at column 3.
    b->x -= layer.X;
    // Blocks that touch an outer edge point their tube out through it.
    if (b->y == tuning::TOPEDGEY) b->tubePos = -1;
    else if (b->y + BLOCKSIZE * sy == tuning::BOTTOMEDGEY) b->tubePos = 1;
    // The pointer is taken before the move empties b, and the signal waits until the list owns the
    // block, so a handler can already find it there.
    BuildingBlock* raw = b.get();
    list->push_back(std::move(b));
    if (editor) pieceAdded.emit(*raw);
}

template <typename T, typename List>
T* HalvosEngine::addCellPiece(List& list, Layer& top, Layer& bottom, double x, double y) {
    auto p = std::make_unique<T>();
    p->x = BLOCKSIZE * x;
    p->y = BLOCKSIZE * y;
    p->engine = this;
    Layer& layer = y < 0 ? top : bottom;
    layer.addChild(p.get());
    // These layers are placed by their present x; the target X is a matter for block layers.
    p->x -= layer.x;
    T* raw = p.get();
    list.push_back(std::move(p));
    if (editor) pieceAdded.emit(*raw);
    return raw;
}

void HalvosEngine::addWire(double x, double y) {
    addCellPiece<Wire>(wires, *wireLayerTop, *wireLayerBottom, x, y);
}

void HalvosEngine::addSwitch(double x, double y) {
    addCellPiece<Switch>(switches, *wireLayerTop, *wireLayerBottom, x, y);
    // Switches are in the column index, so it must be rebuilt. Bouncy blocks are solid too, but
    // they can be carried about, so forEachSolidNear walks their whole list and adding one marks
    // nothing.
    solidsChanged_ = true;
}

namespace {
// Call this after the piece's x has been made relative to its layer, since describe divides these
// values straight back into cells.
void markStart(Carriable* c) {
    c->startx = c->x;
    c->starty = c->y;
}
}  // namespace

void HalvosEngine::addBatt(double x, double y) {
    markStart(addCellPiece<Battery>(batts, *carryLayerTop, *carryLayerBottom, x, y));
}

void HalvosEngine::addKey(double x, double y, double type) {
    auto k = std::make_unique<Key>();
    k->type = type;
    static const char* looks[] = {"keyRed", "keyBlue", "keyGreen"};
    // Key types share the door numbers: type 3 shows looks[1], "keyBlue", just as door 3 shows
    // "doorKeyBlue". Counting starts at 2 because door 1 is the electric one.
    for (int colour = 2; colour <= 4; ++colour) {
        if (type == colour) k->gotoAndStop(looks[colour - 2]);
    }
    k->x = BLOCKSIZE * x;
    k->y = BLOCKSIZE * y;
    k->engine = this;
    Layer& layer = y < 0 ? *carryLayerTop : *carryLayerBottom;
    layer.addChild(k.get());
    k->x -= layer.x;
    markStart(k.get());
    Key* raw = k.get();
    keys.push_back(std::move(k));
    if (editor) pieceAdded.emit(*raw);
}

void HalvosEngine::addTazer(double x, double y) {
    markStart(addCellPiece<Tazer>(tazers, *carryLayerTop, *carryLayerBottom, x, y));
}

void HalvosEngine::addBouncyBlock(double x, double y) {
    markStart(addCellPiece<BouncyBlock>(bouncies, *carryLayerTop, *carryLayerBottom, x, y));
}

void HalvosEngine::addEnemy(double x, double y) {
    auto m = std::make_unique<Enemy>();
    m->startx = roundHalfUp(x);
    m->starty = roundHalfUp(y);
    m->engine = this;
    playerLayer->addChild(m.get());
    // Unlike the other pieces, a monster is given in units rather than cells, and its layer uses
    // engine coordinates, so the offset of its half is added: a start of 100 with the layer at -80
    // gives x = 20.
    m->x = m->startx + blockLayerFor(m->starty).x;
    m->y = m->starty;
    Enemy* raw = m.get();
    enemies.push_back(std::move(m));
    raw->init();
    if (editor) pieceAdded.emit(*raw);
}

// A piece missing from the list is ignored, which lets removeBlock try its four lists in turn
// without knowing the kind of block.
template <typename T>
void HalvosEngine::removeFrom(PieceList<T>& list, T* piece) {
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == piece; });
    if (it == list.end()) return;
    removed_.push_back(std::move(*it));
    list.erase(it);
}

void HalvosEngine::removeBlock(BuildingBlock* b) {
    if (!b) return;
    if (b->parent()) b->parent()->removeChild(b);
    for (auto* list : {&blocks, &tubeBlocks, &doors, &lavas}) removeFrom(*list, b);
    solidsChanged_ = true;
    // The re-evaluation comes last, when the block has left both its layer and its list and no
    // longer counts.
    checkShiftChange();
}

// Serves the kinds that the column index does not hold. Blocks and switches have functions of
// their own because they must also mark the index stale.
#define HALVO_REMOVE(fn, Type, list)                  \
    void HalvosEngine::fn(Type* p) {                  \
        if (!p) return;                               \
        if (p->parent()) p->parent()->removeChild(p); \
        removeFrom(list, p);                          \
        checkShiftChange();                           \
    }
HALVO_REMOVE(removeWire, Wire, wires)
void HalvosEngine::removeSwitch(Switch* s) {
    if (!s) return;
    if (s->parent()) s->parent()->removeChild(s);
    removeFrom(switches, s);
    solidsChanged_ = true;
    checkShiftChange();
}
HALVO_REMOVE(removeBatt, Battery, batts)
HALVO_REMOVE(removeKey, Key, keys)
HALVO_REMOVE(removeTazer, Tazer, tazers)
HALVO_REMOVE(removeBouncyBlock, BouncyBlock, bouncies)
HALVO_REMOVE(removeEnemy, Enemy, enemies)
#undef HALVO_REMOVE

const HalvosEngine::SolidColumns& HalvosEngine::solidColumns() {
    // Rebuilding on demand lets a run of additions cost one rebuild. The index answers with
    // positions in the lists, so using it after an unmarked removal could reach the wrong piece or
    // run past the end.
    if (!solidsChanged_) return solidColumns_;
    solidsChanged_ = false;
    std::vector<const Piece*> pieces;
    auto index = [&](PieceColumns& columns, const auto& list) {
        pieces.clear();
        for (const auto& p : list) pieces.push_back(p.get());
        columns.rebuild(pieces);
    };
    index(solidColumns_.blocks, blocks);
    index(solidColumns_.doors, doors);
    index(solidColumns_.switches, switches);
    return solidColumns_;
}

void HalvosEngine::gateMoved() {
    if (!gate) return;
    // The old layer's offset is added before addChild changes the parent, giving engine
    // coordinates; the new layer's target offset is then taken off.
    gate->x += layerOffset(*gate);
    Layer& layer = blockLayerFor(gate->y);
    layer.addChild(gate.get());
    gate->x -= layer.X;
}

void HalvosEngine::destroy() {
    if (destroyed_) return;
    // Set first, so that a later call, such as the destructor's, returns at once.
    destroyed_ = true;
    clipHost = nullptr;
    SoundControl::stopAllSounds();
    // Ticks, keys and the end timer all call back into this engine, so they are cut off before the
    // robot and monsters are freed.
    tickConnection_.disconnect();
    keyConnection_.disconnect();
    endTimer.reset();
    if (control) {
        // A win or a loss has already called this on the controller, so its destroy must bear a
        // second call.
        control->destroy();
        removeChild(control.get());
    }
    for (auto& m : enemies) m->stop();
    enemies.clear();
    if (player) player->stop();
    player.reset();
    // Layers let go of their pieces first: one clear each, instead of every piece later
    // searching its layer's list to leave it.
    for (Node* layer : children()) layer->removeChildren();
    removeChildren();
}

double HalvosEngine::frameChance() { return platform.random.next(); }

void HalvosEngine::frameEvent(Clip& clip, int event) {
    switch (static_cast<FrameEvent>(event)) {
    case FrameEvent::spark:
    case FrameEvent::smoke:
    case FrameEvent::pickupEnd:
        // These three events matter only when the robot's own clip sends them; from another clip
        // they are dropped. The null check covers the time when there is no robot. The sound
        // events below play whichever clip sent them.
        if (player && &clip == player.get()) {
            player->frameAction(frameEventName(static_cast<FrameEvent>(event)));
        }
        break;
    case FrameEvent::monsterIdle: SoundControl::monsterIdle(); break;
    case FrameEvent::monsterAttack: SoundControl::monsterAttack(); break;
    case FrameEvent::step: SoundControl::step(); break;
    case FrameEvent::monsterDie: SoundControl::monsterDie(); break;
    case FrameEvent::switchPress: SoundControl::switched(); break;
    case FrameEvent::bounce: SoundControl::bouncy(); break;
    }
}

StageDescription HalvosEngine::describe() const {
    StageDescription s;
    auto block = [](const BuildingBlock& b) {
        // x is relative to the layer, so a layer that has slid since the build does not alter the
        // cell written.
        return StageDescription::Block{b.x / BLOCKSIZE, b.y / BLOCKSIZE, b.scaleX, b.scaleY};
    };
    auto cellOf = [](const Node& n) { return StageDescription::Cell{n.x / BLOCKSIZE, n.y / BLOCKSIZE}; };
    // Carriables are written where they were put, wherever play has taken them since.
    auto startOf = [](const Carriable& c) {
        return StageDescription::Cell{c.startx / BLOCKSIZE, c.starty / BLOCKSIZE};
    };
    for (const auto& b : blocks) s.blocks.push_back(block(*b));
    for (const auto& b : tubeBlocks) s.tubeBlocks.push_back({block(*b), double(b->forceTubePos)});
    for (const auto& b : doors) s.doors.push_back({block(*b), b->door});
    for (const auto& b : lavas) s.lavas.push_back(block(*b));
    for (const auto& w : wires) s.wires.push_back(cellOf(*w));
    for (const auto& b : batts) s.batts.push_back(startOf(*b));
    for (const auto& w : switches) s.switches.push_back(cellOf(*w));
    for (const auto& b : bouncies) s.bouncies.push_back(startOf(*b));
    for (const auto& t : tazers) s.tazers.push_back(startOf(*t));
    // Written in units, without dividing by BLOCKSIZE, to match what addEnemy takes.
    for (const auto& m : enemies) s.enemies.push_back({m->startx, m->starty});
    for (const auto& k : keys) s.keys.push_back({startOf(*k), k->type});
    if (gate) s.gate = cellOf(*gate);
    return s;
}

}  // namespace halvo
