// What `halvo-sim dump` prints of a built stage: every piece list, the gate and the backdrops.

#include "dump.h"

#include <string>

#include "json_writer.h"
#include "platform/node.h"
#include "sim/enemy.h"
#include "sim/engine.h"

namespace halvo {

namespace {

// The parent layer decides first, and the sign of y counts only when the parent is none of these
// six. A block in blockLayerTop is "top" even at y = 40; under another parent, y = -5 gives "top"
// and y = 0 gives "bottom".
const char* halfOf(const HalvosEngine& e, const Node& n) {
    const Node* p = n.parent();
    if (p == e.blockLayerTop.get() || p == e.wireLayerTop.get() || p == e.carryLayerTop.get()) {
        return "top";
    }
    if (p == e.blockLayerBottom.get() || p == e.wireLayerBottom.get() ||
        p == e.carryLayerBottom.get()) {
        return "bottom";
    }
    return n.y < 0 ? "top" : "bottom";
}

// Pieces come out in list order, so a piece's place in the array is the index that `handle LIST I
// NAME` in an edit script takes. Skipping or reordering entries here would break that match.
void blocks(JsonWriter& j, const HalvosEngine& e, const char* name,
            const PieceList<BuildingBlock>& list, bool isDoor, bool isTube) {
    j.key(name).beginArray();
    for (const auto& b : list) {
        j.beginObject()
            .member("x", b->x)
            .member("y", b->y)
            .member("sx", b->scaleX)
            .member("sy", b->scaleY)
            .member("half", halfOf(e, *b))
            .member("tubePos", b->tubePos)
            .member("look", b->currentLabel());
        // Lists without the flag leave the member out altogether rather than printing it as false
        // or null.
        if (isDoor) j.member("door", b->door);
        if (isTube) j.member("tubeActive", b->tubeActive);
        j.endObject();
    }
    j.endArray();
}

template <typename List>
void cells(JsonWriter& j, const HalvosEngine& e, const char* name, const List& list) {
    j.key(name).beginArray();
    for (const auto& p : list) {
        j.beginObject().member("x", p->x).member("y", p->y).member("half", halfOf(e, *p)).endObject();
    }
    j.endArray();
}

// A null raster still writes a value, because the caller has just written a key and the JSON would
// be broken with nothing after it.
void backdrop(JsonWriter& j, const Raster* r) {
    if (!r) {
        j.null();
        return;
    }
    j.beginObject()
        .member("x", r->x)
        .member("y", r->y)
        .member("width", r->width)
        .member("height", r->height)
        .endObject();
}

}  // namespace

// Writes exactly one value, so it can stand alone, as in dump(), or follow a key, as "stage" does
// in the edit command's output. Members keep the order of the calls below, so moving one changes
// the text.
void dumpStage(JsonWriter& j, const HalvosEngine& e) {
    j.beginObject();
    blocks(j, e, "blocks", e.blocks, false, false);
    blocks(j, e, "tubeBlocks", e.tubeBlocks, false, true);
    blocks(j, e, "doors", e.doors, true, false);
    blocks(j, e, "lavas", e.lavas, false, false);
    j.key("wires").beginArray();
    for (const auto& w : e.wires) {
        j.beginObject()
            .member("x", w->x)
            .member("y", w->y)
            .member("half", halfOf(e, *w))
            .member("touching", w->touching)
            .member("active", w->active)
            .endObject();
    }
    j.endArray();
    cells(j, e, "batts", e.batts);
    cells(j, e, "switches", e.switches);
    cells(j, e, "bouncies", e.bouncies);
    cells(j, e, "tazers", e.tazers);
    j.key("keys").beginArray();
    for (const auto& k : e.keys) {
        j.beginObject()
            .member("x", k->x)
            .member("y", k->y)
            .member("half", halfOf(e, *k))
            .member("type", k->type)
            .endObject();
    }
    j.endArray();
    j.key("enemies").beginArray();
    for (const auto& m : e.enemies) {
        j.beginObject()
            .member("x", m->x)
            .member("y", m->y)
            .member("startx", m->startx)
            .member("starty", m->starty)
            .endObject();
    }
    j.endArray();
    j.key("gate").beginObject();
    // The engine must already hold a gate, since it is dereferenced here; the backdrops below may
    // be null.
    j.member("x", e.gate->x).member("y", e.gate->y).member("half", halfOf(e, *e.gate));
    j.endObject();
    j.key("backdrop").beginObject();
    j.key("top");
    backdrop(j, e.backdropTop.get());
    j.key("bottom");
    backdrop(j, e.backdropBottom.get());
    j.endObject();
    j.endObject();
}


std::string dump(const HalvosEngine& e) {
    JsonWriter j;
    dumpStage(j, e);
    // str() refers to the writer's own buffer, so the text is copied out before j goes away. It
    // has no newline at the end; the dump command adds one.
    return j.str();
}

}  // namespace halvo
