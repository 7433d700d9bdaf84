#pragma once
// What is said over a running stage: its name for the first seconds, and once it is won, a
// card saying it is cleared and in how long, for the end wait.

#include <memory>
#include <string>

#include "platform/clip.h"

namespace halvo {

class HalvosEngine;

class StageCards : public Node {
public:
    // The name shows this many frames, then fades out over FADEFRAMES.
    static constexpr double NAMEFRAMES = 90, FADEFRAMES = 15;

    StageCards();
    // A new stage under `title` ("Stage 7", or a published stage's name).
    void start(const std::string& title);
    // Once a frame: the name fades with the stage's time; a win shows the card.
    void follow(const HalvosEngine& engine);
    void clear();

    Shape namePlate;
    Label name;
    std::unique_ptr<Clip> card;
    Label cleared, time;

private:
    std::string title_;
};

// "Stage 7" for a numbered stage, the published stage's name for a published one.
std::string stageTitle(const std::string& key, const std::string& publishedName);

}  // namespace halvo
