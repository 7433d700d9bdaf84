#pragma once
// The panel of stages that others published on the stage server, opened from the select
// screen: one row per published stage with its name, its author and a play button, rows the
// user published carrying a "take down" button. Its back button is wired by the select
// screen, which owns the panel. The rows scroll (wheel, drag, a finger) inside the panel, and
// only those in sight are made as nodes, so a listing of any length costs a frame the same.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clip.h"
#include "platform/pointer.h"
#include "platform/signal.h"

namespace halvo {

class HalvosMain;

// A row on the panel; the play button's parent is the row, which knows the stage's id.
class StageListItem : public Clip {
public:
    StageListItem();
    std::string id;
    Label txtStageName, txtUserName;
    // Keep a long name out of the author's column, and a long author out of the buttons'.
    Node nameColumn, authorColumn;
    std::unique_ptr<Clip> btnPlay;
    // Shown on the user's own stages; a first press asks, a second takes the stage down.
    std::unique_ptr<Clip> btnTakeDown;
    Label takeDownCaption;
    bool asking = false;
};

class UserStagesScreen : public Clip {
public:
    // A row's place: the piece number's, so an empty record leaves its place empty.
    static constexpr double ROWTOP = 20, ROWSTEP = 45;
    // The part of the panel the rows scroll in, in the panel's units.
    static constexpr double VIEWTOP = -172, VIEWHEIGHT = 422, VIEWWIDTH = 600;
    static constexpr double WHEELSTEP = 3 * ROWSTEP;

    // A record of the listing, laid out.
    struct Row {
        std::string id, name, user;
        double y = 0;
    };

    UserStagesScreen();
    ~UserStagesScreen() override;

    HalvosMain* main = nullptr;
    std::unique_ptr<Clip> btnBack;
    // The rows of the last listing, in its order; only those in sight have a StageListItem.
    std::vector<Row> listItems;

    // Asks the stage server for the listing (each time the list is opened).
    void getStages();
    void clearList();
    // Rebuilds the rows from a listing reply.
    void loadedStages(std::string_view reply);
    // A row's play button: the shell fetches and starts that stage.
    void stageSelected(const StageListItem& row);
    // One quiet line under the rows: why nothing came, or that a stage could not be read;
    // empty to clear it.
    void say(const std::string& line);
    const std::string& saying() const { return status_.text; }
    // Whether the listing is on its way.
    bool loading() const { return loading_; }

    // How far the rows are scrolled, in units from the top; kept within the rows.
    double scroll() const { return scroll_; }
    void scrollTo(double y);
    // The rows made as nodes now, for tests and the renderer.
    const std::vector<std::unique_ptr<StageListItem>>& shownRows() const { return shown_; }

private:
    void layOut();
    void takeDown(StageListItem& row);
    void listenToPointer();
    // A press on a row or between them: the rows follow the pointer until it is released.
    void startDrag(const PointerEvent& e);
    Node list_;     // the scrolling layer the rows sit in; its y follows the scroll
    Node view_;     // clips the list to the panel's inside
    Label title_;
    Label about_;  // what the list is, under the title
    Label status_;  // the quiet line
    Label loadingLine_;
    Shape dragArea_;  // a clear rectangle: presses between the rows start a drag
    bool loading_ = false;
    int loadingTicks_ = 0;
    double scroll_ = 0;
    std::vector<std::unique_ptr<StageListItem>> shown_;
    std::vector<Connection> connections_;
    std::vector<Connection> rowConnections_;
    // A drag of the rows: where it began and the scroll then.
    bool dragging_ = false;
    double dragFromY_ = 0, dragFromScroll_ = 0;
    // The request of the latest listing: an older reply that comes later is not shown.
    uint64_t listingAsked_ = 0;
};

}  // namespace halvo
