#pragma once
// The panel of stages that others published on the stage server, opened from the select
// screen. Its back button is wired by the select screen, which owns the panel.

#include <memory>

#include "platform/clip.h"

namespace halvo {

class HalvosMain;

class UserStagesScreen : public Clip {
public:
    UserStagesScreen();

    HalvosMain* main = nullptr;
    std::unique_ptr<Clip> btnBack;

    // Asks the stage server for the published list. Until there is a server client the list
    // stays empty.
    void getStages();
};

}  // namespace halvo
