#pragma once
// Clips: display nodes that play a timeline. A timeline (frame count, labels, stops and
// scripts at frames) belongs to a clip class of the asset library; the rules read and
// drive only frames and labels, and what a frame looks like is the art's business.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/node.h"

namespace halvo {

class Clip;

// Whoever runs a tree of clips answers what their frame scripts ask: a chance draw, and the
// happenings the art marks at frames (a sound to play, an action of an actor), by numbers
// the asset library gives them. A clip asks the host of its nearest ancestor that has one,
// so two games in one process, each with its own host, never meet.
class ClipHost {
public:
    virtual ~ClipHost() = default;
    virtual double frameChance() = 0;  // uniform in [0, 1)
    virtual void frameEvent(Clip& clip, int event) = 0;
};

struct Timeline {
    std::string className;
    int frameCount = 1;
    std::vector<std::pair<std::string, int>> labels;  // in frame order
    std::set<int> stops;                              // frames at which a playing clip stops
    std::map<int, std::vector<std::function<void(Clip&)>>> scripts;
    // The art's bounds in the clip's own coordinates (for layout and bounding boxes).
    Rect bounds;

    Timeline& label(std::string name, int frame);
    Timeline& stopAt(int frame) { stops.insert(frame); return *this; }
    Timeline& script(int frame, std::function<void(Clip&)> fn) {
        scripts[frame].push_back(std::move(fn));
        return *this;
    }
    // The frame a label stands at, or 0 when the timeline has no such label.
    int frameOf(std::string_view name) const;
    // The last label at or before a frame, "" when there is none.
    std::string labelAt(int frame) const;
};

class Clip : public Node {
public:
    // Enters the 1st frame, running its stop and scripts.
    explicit Clip(const Timeline& timeline);

    void gotoAndStop(int frame);
    void gotoAndStop(std::string_view label);
    void gotoAndPlay(int frame);
    void gotoAndPlay(std::string_view label);
    void play() { playing_ = true; }
    void stop() { playing_ = false; }

    int currentFrame() const { return frame_; }
    int totalFrames() const { return timeline_->frameCount; }
    bool isPlaying() const { return playing_; }
    std::string currentLabel() const { return timeline_->labelAt(frame_); }
    const std::string& className() const { return timeline_->className; }
    const Timeline& timeline() const { return *timeline_; }
    Rect contentBounds() const override { return timeline_->bounds; }

    // For frame scripts: a draw from the host's chance, 0 without a host, and a happening
    // for the host, lost without one.
    double chance();
    void signal(int event);

protected:
    void advanceFrame() override;

private:
    void enter(int frame);
    int resolve(std::string_view label) const;
    const Timeline* timeline_;
    int frame_ = 1;
    bool playing_ = true;
};

}  // namespace halvo
