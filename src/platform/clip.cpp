/*
 * Moves a clip through its timeline and runs what stands at the frames it enters. Every change of
 * frame goes through enter(), which clamps the number, applies a stop and then runs the scripts,
 * and these may jump again through the goto methods. Questions and events from scripts climb the
 * parents to the nearest node with a host.
 */
#include "platform/clip.h"

#include <algorithm>

namespace halvo {

Timeline& Timeline::label(std::string name, int frame) {
    labels.emplace_back(std::move(name), frame);
    // Stable, so of two labels on one frame the one added later comes last, and labelAt() returns
    // it.
    std::stable_sort(labels.begin(), labels.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    return *this;
}

int Timeline::frameOf(std::string_view name) const {
    for (const auto& [n, f] : labels) {
        if (n == name) return f;
    }
    return 0;
}

std::string Timeline::labelAt(int frame) const {
    std::string found;
    for (const auto& [n, f] : labels) {
        if (f > frame) break;
        found = n;
    }
    return found;
}

Clip::Clip(const Timeline& timeline) : timeline_(&timeline) { enter(1); }

int Clip::resolve(std::string_view label) const { return timeline_->frameOf(label); }

void Clip::gotoAndStop(int frame) {
    playing_ = false;
    enter(frame);
}

void Clip::gotoAndStop(std::string_view label) {
    // An unknown label leaves the clip where it is, stopped.
    int f = resolve(label);
    if (f > 0) gotoAndStop(f);
    else playing_ = false;
}

void Clip::gotoAndPlay(int frame) {
    // Set before entering, so that a stop or a script on the target frame can still halt the clip.
    playing_ = true;
    enter(frame);
}

void Clip::gotoAndPlay(std::string_view label) {
    int f = resolve(label);
    // An unknown label changes nothing here, so a playing clip plays on.
    if (f > 0) gotoAndPlay(f);
}

namespace {
ClipHost* hostOf(Node* n) {
    for (; n; n = n->parent()) {
        if (n->clipHost) return n->clipHost;
    }
    return nullptr;
}
}  // namespace

double Clip::chance() {
    ClipHost* host = hostOf(this);
    return host ? host->frameChance() : 0;
}

void Clip::signal(int event) {
    if (ClipHost* host = hostOf(this)) host->frameEvent(*this, event);
}

void Clip::advanceFrame() {
    if (!playing_ || timeline_->frameCount <= 1) return;
    enter(frame_ >= timeline_->frameCount ? 1 : frame_ + 1);
}

void Clip::enter(int frame) {
    frame_ = std::clamp(frame, 1, timeline_->frameCount);
    if (timeline_->stops.count(frame_)) playing_ = false;
    auto it = timeline_->scripts.find(frame_);
    if (it == timeline_->scripts.end()) return;
    int at = frame_;
    for (const auto& fn : it->second) {
        fn(*this);
        if (frame_ != at) break;  // a script jumped elsewhere: the rest of this frame is left
    }
}

}  // namespace halvo
