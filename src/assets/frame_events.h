#pragma once
// The happenings that the clips' timelines mark at frames, sent to whoever runs the clips
// (Clip::signal): the robot's actions, and the sounds the art asks for.

#include <string_view>

#include "platform/clip.h"

namespace halvo {

enum class FrameEvent : int {
    // The robot body's: a burst of sparks or a puff of smoke at the frames of its dying
    // stretch, and the end of its pickup, after the clip has stopped there.
    spark,
    smoke,
    pickupEnd,
    // The sounds of the monster's and the pieces' frames, named as their cues.
    monsterIdle,
    monsterAttack,
    step,
    monsterDie,
    switchPress,
    bounce,
};

inline void signal(Clip& clip, FrameEvent event) { clip.signal(static_cast<int>(event)); }

// The event's name, for traces and tests.
constexpr std::string_view frameEventName(FrameEvent e) {
    constexpr std::string_view names[] = {"spark", "smoke", "pickupEnd", "monsterIdle",
                                          "monsterAttack", "step", "monsterDie", "switchPress",
                                          "bounce"};
    return names[static_cast<int>(e)];
}

}  // namespace halvo
