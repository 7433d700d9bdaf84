#pragma once
// The panel the editor's Publish button opens over the stage: the stage's name and the
// author's name in text fields, the publish and close buttons, and the stage server's answer
// (the new stage's id, or the one sentence why not).

#include <functional>
#include <string>

#include "platform/clip.h"
#include "platform/form.h"

namespace halvo {

class PublishPanel : public Clip {
public:
    static constexpr double WIDTH = 560, HEIGHT = 300;

    PublishPanel();

    Label title;
    Form form;
    std::string stageName, author;
    // What the panel says now: the answer, or why the stage cannot go yet.
    std::string said;
    // Set by the shell: what the buttons do.
    std::function<void()> onPublish, onClose;
    // Whether a publish is on its way (the button waits for its answer).
    bool sending = false;
};

}  // namespace halvo
