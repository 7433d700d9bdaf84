#include "shell/user_stages_screen.h"

#include "assets/asset_library.h"
#include "assets/placed_children.h"

namespace halvo {

UserStagesScreen::UserStagesScreen() : Clip(AssetLibrary::timeline("UserStagesScreen")) {
    btnBack = placedClip(*this, "UserStagesScreen", "btnBack");
    btnBack->mouseChildren = false;
}

void UserStagesScreen::getStages() {}

}  // namespace halvo
