/*
 * Fetches the listing of published stages, parses it into plain records and shows them through a
 * small pool of reused row nodes. A reply goes through loadedStages into listItems, and layOut
 * then binds the records near the scroll position to the nodes in shown_. Drag, wheel, a new
 * listing and a removal all end in layOut, which reads the shared listItems and scroll_. The main
 * pointer has to be set before getStages, since the pointer handlers and the request both go
 * through it.
 */
#include "shell/user_stages_screen.h"

#include <algorithm>
#include <cmath>

#include "assets/asset_library.h"
#include "assets/placed_children.h"
#include "audio/sound_control.h"
#include "platform/platform.h"
#include "shell/halvos_main.h"
#include "shell/words.h"

namespace halvo {

namespace {

// A row's columns, from its origin: the strip is 560 wide, centred there.
constexpr double NAMEX = -262, NAMEWIDTH = 250, USERX = 0, USERWIDTH = 140, NAMESIZE = 17, USERSIZE = 13;
constexpr uint32_t NAMECOLOUR = 0x1F3A66FF, USERCOLOUR = 0x5A6A86FF;
constexpr double PLAYX = 250, TAKEDOWNX = 165;
constexpr double TITLEY = -222, TITLESIZE = 20;
constexpr double ABOUTY = -194, ABOUTSIZE = 13;
constexpr uint32_t QUIETCOLOUR = 0x5A6A86FF;
constexpr double STATUSSIZE = 15;
constexpr char LISTINGFAILED[] = "no answer from the stage server";
constexpr char NOSTAGES[] = "nobody has published a stage yet";

// Rows kept as nodes beyond those in sight, above and below, so a scroll never shows a gap.
constexpr int SPARE = 1;

// The parent gets a raw pointer, so the caller must keep the returned owner for as long as the
// button is attached.
std::unique_ptr<Clip> button(Node& parent, const char* className, double x) {
    auto b = std::make_unique<Clip>(AssetLibrary::timeline(className));
    b->name = className;
    b->x = x;
    b->mouseChildren = false;
    b->buttonMode = true;
    parent.addChild(b.get());
    return b;
}

}  // namespace

// The name column covers x -262 to -12 and the author column 0 to 140, which leaves a gap of 12
// between them. Each label sits in its own clipping node, and both ignore the pointer, so a press
// on the words is left to the row beneath.
StageListItem::StageListItem() : Clip(AssetLibrary::timeline("StageListItem")) {
    // Each column clips its words to its width, so a long one never runs into the next.
    auto column = [this](Node& col, Label& words, double x, double width, double size, double top, bool bold,
                         uint32_t rgba) {
        words.size = size;
        words.bold = bold;
        words.rgba = rgba;
        words.x = x;
        words.y = top;
        words.mouseEnabled = false;
        col.clip = {x, -20, width, 40};
        col.mouseEnabled = false;
        addChild(&col);
        col.addChild(&words);
    };
    column(nameColumn, txtStageName, NAMEX, NAMEWIDTH, NAMESIZE, -NAMESIZE * 0.75, true, NAMECOLOUR);
    column(authorColumn, txtUserName, USERX, USERWIDTH, USERSIZE, -USERSIZE * 0.6, false, USERCOLOUR);
    btnPlay = button(*this, "btnPlayStage", PLAYX);
    btnTakeDown = button(*this, "btnTakeDown", TAKEDOWNX);
    takeDownCaption.size = 12;
    takeDownCaption.centred = true;
    takeDownCaption.rgba = NAMECOLOUR;
    takeDownCaption.y = -8;
    takeDownCaption.mouseEnabled = false;
    btnTakeDown->addChild(&takeDownCaption);
}

UserStagesScreen::UserStagesScreen() : Clip(AssetLibrary::timeline("UserStagesScreen")) {
    btnBack = placedClip(*this, "UserStagesScreen", "btnBack");
    btnBack->mouseChildren = false;
    btnBack->buttonMode = true;

    view_.clip = {-VIEWWIDTH / 2, VIEWTOP, VIEWWIDTH, VIEWHEIGHT};
    addChild(&view_);
    // Attached before list_, so it lies under the rows and their buttons are hit first.
    dragArea_.addRect(-VIEWWIDTH / 2, VIEWTOP, VIEWWIDTH, VIEWHEIGHT, 0x00000000);
    view_.addChild(&dragArea_);
    view_.addChild(&list_);
    list_.y = VIEWTOP;

    placeWords(*this, status_, "", 0, VIEWTOP + VIEWHEIGHT / 2 - 10, {STATUSSIZE, false, QUIETCOLOUR});
    placeWords(*this, loadingLine_, "", 0, VIEWTOP + 30, {STATUSSIZE, false, QUIETCOLOUR});
    placeWords(*this, title_, "published stages", 0, TITLEY, {TITLESIZE, true, NAMECOLOUR});
    placeWords(*this, about_, "Stages other players made. The arrow plays one; your own can be taken down.", 0, ABOUTY,
               {ABOUTSIZE, false, QUIETCOLOUR});
}

UserStagesScreen::~UserStagesScreen() = default;

// Called at each listing rather than from the constructor, because main is still null there. The
// check for existing connections keeps a second opening from connecting every handler twice, which
// would double each wheel step.
void UserStagesScreen::listenToPointer() {
    if (!main || !connections_.empty()) return;
    PointerInput& pointer = main->platform.root.pointer;
    connections_.push_back(pointer.onPress(dragArea_, [this](PointerEvent& e) { startDrag(e); }));
    connections_.push_back(pointer.moved.connect([this](PointerEvent& e) {
        if (!dragging_ || !visible) return;
        // Window pixels to the panel's units.
        double unit = std::abs(globalTransform().d);
        // Dragging up raises the scroll. At a scale of 0.5, moving the pointer 20 pixels up
        // scrolls 40 units; a scale of zero falls back to 1 to avoid dividing by it.
        scrollTo(dragFromScroll_ - (e.global.y - dragFromY_) / (unit > 0 ? unit : 1));
    }));
    connections_.push_back(pointer.released.connect([this](PointerEvent&) { dragging_ = false; }));
    connections_.push_back(pointer.wheel.connect([this](double turns) {
        // The panel's own flag says nothing about a hidden parent, so both are checked before the
        // wheel may move the rows. One positive turn goes 135 units, three rows, toward the top.
        if (!visible || !parent() || !parent()->visible) return;
        scrollTo(scroll_ - turns * WHEELSTEP);
    }));
    connections_.push_back(main->platform.root.frameTick.connect([this] {
        if (!loading_) return;
        // "loading" with its dots coming and going, so a wait looks alive.
        ++loadingTicks_;
        // The dots change every 8 ticks and run from none to three, so the cycle repeats after 32
        // ticks.
        loadingLine_.text = "loading published stages" + std::string(static_cast<std::size_t>(loadingTicks_ / 8 % 4), '.');
    }));
}

// Moves are measured from this starting point and not from the previous move, so after a drag past
// either end the rows come back into step with the pointer.
void UserStagesScreen::startDrag(const PointerEvent& e) {
    dragging_ = true;
    dragFromY_ = e.global.y;
    dragFromScroll_ = scroll_;
}

void UserStagesScreen::getStages() {
    if (!main) return;
    listenToPointer();
    loading_ = true;
    loadingTicks_ = 0;
    loadingLine_.text = "loading published stages";
    loadingLine_.visible = true;
    // Each request takes a new number. A reply carrying an older one returns before it touches
    // loading_, so the loading line stays up until the latest request answers.
    uint64_t asked = ++listingAsked_;
    main->platform.http->get(httpAddress(main->stageServer, "halvo/php/getpublishedstages.php"),
                             main->whileAlive([this, asked](const HttpReply& reply) {
                                 if (asked != listingAsked_) return;
                                 loading_ = false;
                                 loadingLine_.visible = false;
                                 if (!reply.ok()) {
                                     // The rows stay as they were; only the quiet line says so.
                                     if (main) main->platform.log("stage listing: " + (reply.error.empty() ? "status " + std::to_string(reply.status) : reply.error));
                                     say(LISTINGFAILED);
                                     return;
                                 }
                                 loadedStages(reply.body);
                             }));
}

void UserStagesScreen::clearList() {
    for (auto& row : shown_) list_.removeChild(row.get());
    // The click handlers hold references to the row nodes, so they are disconnected before the
    // nodes are destroyed.
    rowConnections_.clear();
    shown_.clear();
    listItems.clear();
}

// Records are split by '|' and their fields by ',', as id, name and user; missing fields stay
// empty and any after the third are ignored. For example, "7,Maze,ann||9,Pit" gives stage 7 at y
// 20 and stage 9, with no user, at y 110, because the empty piece between them still counts as a
// place.
void UserStagesScreen::loadedStages(std::string_view reply) {
    clearList();
    say("");
    // Grown once: a long listing is laid out within one frame.
    listItems.reserve(static_cast<std::size_t>(std::count(reply.begin(), reply.end(), '|')) + 1);
    std::size_t piece = 0, at = 0;
    // The bound includes the size itself, so an empty reply or a trailing bar yields one empty
    // piece, which is skipped; at then passes the end and the loop stops.
    while (at <= reply.size()) {
        std::size_t bar = reply.find('|', at);
        if (bar == std::string_view::npos) bar = reply.size();
        std::string_view record = reply.substr(at, bar - at);
        if (!record.empty()) {
            Row row;
            std::size_t f = 0, from = 0;
            std::string* into[] = {&row.id, &row.name, &row.user};
            while (f < 3) {
                std::size_t comma = record.find(',', from);
                std::string_view value = record.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
                *into[f++] = std::string(value);
                if (comma == std::string_view::npos) break;
                from = comma + 1;
            }
            row.y = ROWTOP + ROWSTEP * static_cast<double>(piece);
            listItems.push_back(std::move(row));
        }
        ++piece;
        at = bar + 1;
    }
    if (listItems.empty()) say(NOSTAGES);
    scroll_ = 0;
    layOut();
}

// The limit comes from the last row's place, not the row count, so empty places are included. With
// 20 rows and no gaps the last y is 875, the bottom 920 and the furthest scroll 498. A list
// shorter than the view stays at 0.
void UserStagesScreen::scrollTo(double y) {
    double bottom = listItems.empty() ? 0 : listItems.back().y + ROWSTEP;
    double most = std::max(0.0, bottom - VIEWHEIGHT);
    scroll_ = std::clamp(y, 0.0, most);
    layOut();
}

void UserStagesScreen::layOut() {
    list_.y = VIEWTOP - scroll_;
    // The records in sight, by their places.
    auto byY = [](const Row& r, double y) { return r.y < y; };
    // Binary search needs listItems in ascending y, which parsing produces and erasing preserves.
    // The range reaches two row steps beyond the view each way: at scroll 0 it takes y below 512,
    // which is the first 11 rows of a listing without gaps.
    auto first = std::lower_bound(listItems.begin(), listItems.end(), scroll_ - ROWSTEP * (SPARE + 1), byY);
    auto last = std::lower_bound(first, listItems.end(), scroll_ + VIEWHEIGHT + ROWSTEP * (SPARE + 1), byY);
    std::size_t needed = static_cast<std::size_t>(last - first);
    // The pool only grows here; clearList empties it. Rows are held by pointer, so the references
    // captured below stay valid when the vector reallocates. A handler acts on whichever record
    // its node shows at the time of the click.
    while (shown_.size() < needed) {
        auto row = std::make_unique<StageListItem>();
        StageListItem& r = *row;
        if (main) {
            PointerInput& pointer = main->platform.root.pointer;
            rowConnections_.push_back(pointer.onClick(*r.btnPlay, [this, &r](PointerEvent&) { stageSelected(r); }));
            rowConnections_.push_back(pointer.onClick(*r.btnTakeDown, [this, &r](PointerEvent&) { takeDown(r); }));
            // A drag may begin on a row as well as between them.
            rowConnections_.push_back(pointer.onPress(r, [this](PointerEvent& e) { startDrag(e); }));
        }
        list_.addChild(row.get());
        shown_.push_back(std::move(row));
    }
    // Nodes left over when fewer records are in range are hidden and kept for later.
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        StageListItem& r = *shown_[i];
        r.visible = i < needed;
        if (!r.visible) continue;
        const Row& data = *(first + static_cast<std::ptrdiff_t>(i));
        if (r.id != data.id || r.txtStageName.text != data.name || r.txtUserName.text != data.user) r.asking = false;
        r.id = data.id;
        r.txtStageName.text = data.name;
        r.txtUserName.text = data.user.empty() ? "" : "by " + data.user;
        // Centred on the panel's origin: the row's art is centred on its own.
        r.x = 0;
        r.y = data.y;
        // Decided afresh at every layout, because the node may have shown someone else's stage
        // before.
        bool own = main && main->ownsPublished(data.id);
        r.btnTakeDown->visible = own;
        r.takeDownCaption.text = r.asking ? "sure? again" : "take down";
    }
}

void UserStagesScreen::stageSelected(const StageListItem& row) {
    if (!main) return;
    SoundControl::keyboard();
    say("");
    main->loadPublishedStage(row.id);
}

// The first press only sets the flag and changes the caption; a press while the flag is set sends
// the request.
void UserStagesScreen::takeDown(StageListItem& row) {
    if (!main) return;
    SoundControl::keyboard();
    if (!row.asking) {
        row.asking = true;
        row.takeDownCaption.text = "sure? again";
        return;
    }
    row.asking = false;
    // Copied because the answer may come after the node has been given another record or destroyed
    // by a new listing; the callback therefore finds the stage by id and never touches the row.
    std::string id = row.id;
    main->takeDownPublished(id, [this, id](bool removed, const std::string& why) {
        if (!removed) {
            say(why);
            return;
        }
        say("");
        // The row goes; the others keep their places until the next listing.
        std::erase_if(listItems, [&](const Row& r) { return r.id == id; });
        layOut();
    });
}

void UserStagesScreen::say(const std::string& line) { status_.text = line; }

}  // namespace halvo
