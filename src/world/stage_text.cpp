#include "world/stage_text.h"

#include <cstring>

#include "sim/enemy.h"
#include "world/engine.h"
#include "world/number_text.h"

namespace halvo {

bool parseStageText(std::string_view text, pugi::xml_document& doc, std::string& error) {
    if (text.size() > MAXSTAGETEXT) {
        error = "stage text is " + std::to_string(text.size()) + " bytes, more than the limit of " +
                std::to_string(MAXSTAGETEXT);
        return false;
    }
    auto res = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!res) {
        error = std::string("stage text is not well-formed XML: ") + res.description() +
                " at offset " + std::to_string(res.offset);
        return false;
    }
    if (!doc.document_element()) {
        error = "stage text has no root element";
        return false;
    }
    return true;
}

namespace {

double attr(const pugi::xml_node& n, const char* name) {
    auto a = n.attribute(name);
    return a ? parseNumber(a.value()) : 0;
}

}  // namespace

std::vector<StageEntry> sectionEntries(const pugi::xml_node& root, const char* section) {
    std::vector<StageEntry> out;
    for (auto sec : root.children(section)) {
        for (auto b : sec.children("b")) {
            out.push_back({attr(b, "x"), attr(b, "y"), attr(b, "sx"), attr(b, "sy"), attr(b, "door"),
                           attr(b, "type")});
        }
    }
    return out;
}

void gateCell(const pugi::xml_node& root, double& x, double& y) {
    auto g = root.child("gate");
    x = g ? attr(g, "x") : 0;
    y = g ? attr(g, "y") : 0;
}

namespace {

struct Writer {
    std::string out;

    void attr(const char* name, double v) {
        out += ' ';
        out += name;
        out += "=\"";
        out += formatNumber(v);
        out += '"';
    }
    template <typename List, typename Fn>
    void section(const char* name, const List& list, Fn entry) {
        out += '<';
        out += name;
        out += '>';
        for (const auto& p : list) {
            out += "<b";
            entry(*p);
            out += " />";
        }
        out += "</";
        out += name;
        out += '>';
    }
};

}  // namespace

std::string writeStageText(const HalvosEngine& e) {
    Writer w;
    w.out.reserve(256);
    w.out += "<stage>";
    auto block = [&](const BuildingBlock& b) {
        w.attr("x", b.x / BLOCKSIZE);
        w.attr("y", b.y / BLOCKSIZE);
        w.attr("sx", b.scaleX);
        w.attr("sy", b.scaleY);
    };
    auto cellOf = [&](const Node& n) {
        w.attr("x", n.x / BLOCKSIZE);
        w.attr("y", n.y / BLOCKSIZE);
    };
    auto startOf = [&](const Carriable& c) {
        w.attr("x", c.startx / BLOCKSIZE);
        w.attr("y", c.starty / BLOCKSIZE);
    };
    w.section("blocks", e.blocks, block);
    w.section("tubeblocks", e.tubeBlocks, [&](const BuildingBlock& b) {
        block(b);
        w.attr("ftp", b.forceTubePos);
    });
    w.section("doors", e.doors, [&](const BuildingBlock& b) {
        block(b);
        w.attr("door", b.door);
    });
    w.section("lavas", e.lavas, block);
    w.section("wires", e.wires, cellOf);
    w.section("batts", e.batts, startOf);
    w.section("switches", e.switches, cellOf);
    w.section("bouncies", e.bouncies, startOf);
    w.section("tazers", e.tazers, startOf);
    w.section("enemies", e.enemies, [&](const Enemy& m) {
        w.attr("x", m.startx);
        w.attr("y", m.starty);
    });
    w.section("keys", e.keys, [&](const Key& k) {
        startOf(k);
        w.attr("type", k.type);
    });
    w.out += "<gate";
    if (e.gate) {
        cellOf(*e.gate);
    } else {
        w.attr("x", 0);
        w.attr("y", 0);
    }
    w.out += " /></stage>";
    return w.out;
}

}  // namespace halvo
