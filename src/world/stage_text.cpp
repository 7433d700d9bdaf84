/*
 * Turns stage XML into a StageDescription and a StageDescription back into XML. Reading passes a
 * row of checks, on the text's size, its parsing, its root and its piece counts, before any entry
 * is converted; the values gather in a local description that replaces the caller's at the very
 * end, so a false return leaves the caller's as it was. Writing appends to one string through
 * Writer, in a fixed section order. The two directions share nothing but the section and attribute
 * names spelled out in each, so a name changed on one side must change on the other.
 */
#include "world/stage_text.h"

#include <pugixml.hpp>

#include "world/number_text.h"

namespace halvo {

namespace {

double attr(const pugi::xml_node& n, const char* name) {
    auto a = n.attribute(name);
    return a ? parseNumber(a.value()) : 0;
}

// Every "b" entry of every section with this name under the root, in document order.
template <typename Entry, typename Read>
void section(const pugi::xml_node& root, const char* name, std::vector<Entry>& out, Read read) {
    // Looks at direct children of the root only, and appends, so a second section of the same name
    // adds to the first.
    for (auto sec : root.children(name)) {
        for (auto b : sec.children("b")) out.push_back(read(b));
    }
}

// Walks the same two levels as section(), so the number checked against the bounds is the number
// that would be read.
std::size_t entries(const pugi::xml_node& root, const char* name) {
    std::size_t n = 0;
    for (auto sec : root.children(name)) {
        for ([[maybe_unused]] auto b : sec.children("b")) ++n;
    }
    return n;
}

// Says why the stage makes more than it may, before anything of it is made.
bool withinBounds(const pugi::xml_node& root, std::string& error) {
    std::size_t all = 0;
    // Must name each section that readStageText() reads: a kind left out here would be read
    // without counting towards the total.
    for (const char* name : {"blocks", "tubeblocks", "doors", "lavas", "wires", "batts", "switches",
                             "bouncies", "tazers", "enemies", "keys"}) {
        all += entries(root, name);
    }
    std::size_t monsters = entries(root, "enemies"), tubes = entries(root, "tubeblocks");
    // Returns false in every case, so a check can set the message and fail in one return
    // statement.
    auto over = [&](std::size_t n, std::size_t bound, const char* what) {
        error = "stage has " + std::to_string(n) + " " + what + ", more than the limit of " +
                std::to_string(bound);
        return false;
    };
    // The bounds themselves are allowed: 20000 pieces pass, 20001 fail. The total is tested first,
    // so 20001 enemies are reported as too many pieces, not as too many monsters.
    if (all > MAXSTAGEPIECES) return over(all, MAXSTAGEPIECES, "pieces");
    if (monsters > MAXMONSTERS) return over(monsters, MAXMONSTERS, "monsters");
    if (tubes > MAXTUBEBLOCKS) return over(tubes, MAXTUBEBLOCKS, "tube blocks");
    return true;
}

StageDescription::Cell cell(const pugi::xml_node& b) { return {attr(b, "x"), attr(b, "y")}; }

StageDescription::Block block(const pugi::xml_node& b) {
    return {attr(b, "x"), attr(b, "y"), attr(b, "sx"), attr(b, "sy")};
}

}  // namespace

bool readStageText(std::string_view text, StageDescription& out, std::string& error, bool* hadGate) {
    if (text.size() > MAXSTAGETEXT) {
        error = "stage text is " + std::to_string(text.size()) + " bytes, more than the limit of " +
                std::to_string(MAXSTAGETEXT);
        return false;
    }
    pugi::xml_document doc;
    // Takes an explicit length, since a string_view need not end in a null, and names UTF-8 so
    // that pugixml does not guess the encoding.
    auto res = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!res) {
        error = std::string("stage text is not well-formed XML: ") + res.description() +
                " at offset " + std::to_string(res.offset);
        return false;
    }
    pugi::xml_node root = doc.document_element();
    if (!root) {
        error = "stage text has no root element";
        return false;
    }
    if (!withinBounds(root, error)) return false;
    StageDescription s;
    section(root, "blocks", s.blocks, block);
    section(root, "tubeblocks", s.tubeBlocks, [](const pugi::xml_node& b) {
        return StageDescription::Tube{block(b), attr(b, "ftp")};
    });
    section(root, "doors", s.doors, [](const pugi::xml_node& b) {
        return StageDescription::Door{block(b), attr(b, "door")};
    });
    section(root, "lavas", s.lavas, block);
    section(root, "wires", s.wires, cell);
    section(root, "batts", s.batts, cell);
    section(root, "switches", s.switches, cell);
    section(root, "bouncies", s.bouncies, cell);
    section(root, "tazers", s.tazers, cell);
    section(root, "enemies", s.enemies, cell);
    section(root, "keys", s.keys, [](const pugi::xml_node& b) {
        return StageDescription::Key{cell(b), attr(b, "type")};
    });
    // A missing gate stands at cell (0, 0), as does a missing axis.
    pugi::xml_node g = root.child("gate");
    if (g) s.gate = cell(g);
    // Set on success alone, so a caller must look at the return value before this flag.
    if (hadGate) *hadGate = bool(g);
    out = std::move(s);
    return true;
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
    void cell(const StageDescription::Cell& c) {
        attr("x", c.x);
        attr("y", c.y);
    }
    void block(const StageDescription::Block& b) {
        attr("x", b.x);
        attr("y", b.y);
        attr("sx", b.sx);
        attr("sy", b.sy);
    }
    // The callback writes just the attributes; the entry's tag is opened and closed here. An empty
    // list still yields its pair of section tags.
    template <typename List, typename Fn>
    void section(const char* name, const List& list, Fn entry) {
        out += '<';
        out += name;
        out += '>';
        for (const auto& e : list) {
            out += "<b";
            entry(e);
            out += " />";
        }
        out += "</";
        out += name;
        out += '>';
    }
};

}  // namespace

std::string writeStageText(const StageDescription& s) {
    using D = StageDescription;
    Writer w;
    // The fixed tags and the gate's attribute names already come to 226 characters with no entries
    // at all.
    w.out.reserve(256);
    w.out += "<stage>";
    auto block = [&](const D::Block& b) { w.block(b); };
    auto cell = [&](const D::Cell& c) { w.cell(c); };
    w.section("blocks", s.blocks, block);
    w.section("tubeblocks", s.tubeBlocks, [&](const D::Tube& t) {
        w.block(t);
        w.attr("ftp", t.ftp);
    });
    w.section("doors", s.doors, [&](const D::Door& d) {
        w.block(d);
        w.attr("door", d.door);
    });
    w.section("lavas", s.lavas, block);
    w.section("wires", s.wires, cell);
    w.section("batts", s.batts, cell);
    w.section("switches", s.switches, cell);
    w.section("bouncies", s.bouncies, cell);
    w.section("tazers", s.tazers, cell);
    w.section("enemies", s.enemies, cell);
    w.section("keys", s.keys, [&](const D::Key& k) {
        w.cell(k);
        w.attr("type", k.type);
    });
    // Written even for a gate at (0, 0), so text from here reads back with hadGate true, whether
    // or not the stage was first read from a text with a gate.
    w.out += "<gate";
    w.cell(s.gate);
    w.out += " /></stage>";
    return w.out;
}

}  // namespace halvo
