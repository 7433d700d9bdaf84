// From the editor to the published list and back, against the real stage server: a stage
// opened in the editor, won in a test play, published with the palette's Publish button and
// the panel's fields, found in the list, and taken down from it.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "audio/sound_control.h"
#include "editor/editor_mode.h"
#include "platform/local_store.h"
#include "platform/platform.h"
#include "platform/sdl/curl_http.h"
#include "server/server_test_support.h"
#include "server/stage_db.h"
#include "server/stage_server.h"
#include "shell/halvos_main.h"
#include "shell/publish_panel.h"
#include "shell/stage_select.h"
#include "shell/user_stages_screen.h"
#include "sim/engine.h"
#include "sim/key_script.h"

namespace halvo {
namespace {

using server::TempDir;

struct PublishFromEditor : ::testing::Test {
    TempDir serverDir, dataDir;
    std::unique_ptr<server::StageDb> db;
    std::unique_ptr<server::StageServer> stageServer;
    std::thread serving;
    Platform p;
    std::unique_ptr<HalvoWrapper> wrapper;
    HalvosMain* main = nullptr;

    void SetUp() override {
        std::string error;
        db = server::StageDb::open(serverDir.path() + "/stages.sqlite", error);
        ASSERT_NE(db, nullptr) << error;
        server::ServerSettings settings;
        settings.port = 0;
        stageServer = std::make_unique<server::StageServer>(*db, settings);
        ASSERT_TRUE(stageServer->bind(error)) << error;
        serving = std::thread([this] { stageServer->run(); });

        p.dataDir = dataDir.path();
        p.debug = nullptr;
        p.http = std::make_unique<CurlHttp>();
        SoundControl::attach(p.audio.get(), &p.random);
        wrapper = std::make_unique<HalvoWrapper>(p);
        p.root.addChild(wrapper.get());
        p.root.dispatchResize(1024, 912);
        main = wrapper->main.get();
        main->stageServer = "http://127.0.0.1:" + std::to_string(stageServer->port());
    }
    void TearDown() override {
        p.root.removeChild(wrapper.get());
        wrapper.reset();
        p.releaseDeferred();
        SoundControl::attach(nullptr, nullptr);
        // The client's kept-alive connections go first: the server would wait for them.
        p.http.reset();
        stageServer->stop();
        serving.join();
    }
    // A click on a node, through the real hit test.
    void click(const Node& n) {
        Rect art = n.contentBounds();
        Point at = n.localToGlobal({art.x + art.width / 2, art.y + art.height / 2});
        p.root.dispatchPointerDown(at.x, at.y);
        p.root.dispatchPointerUp(at.x, at.y);
        p.releaseDeferred();
    }
    // Frames until the requests sent have their replies.
    void untilAnswered() {
        for (int i = 0; i < 1000 && p.http->pending() > 0; ++i) {
            p.runFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        p.runFrame();
    }
};

TEST_F(PublishFromEditor, AWonTestIsPublishedFoundPlayedAndTakenDown) {
    main->runStage("1", true, true);
    ASSERT_NE(main->editorMode, nullptr);
    // Publishing before a won test says what is missing, and sends nothing.
    click(*main->editorMode->edwin->btnPublish);
    ASSERT_NE(main->publishPanel, nullptr);
    PublishPanel& panel = *main->publishPanel;
    EXPECT_EQ(panel.parent(), main);
    panel.stageName = "My first";
    panel.author = "Tess";
    ASSERT_TRUE(panel.form.press("btnSend"));
    EXPECT_NE(panel.said.find("test play"), std::string::npos) << panel.said;
    EXPECT_EQ(p.http->pending(), 0u);
    ASSERT_TRUE(panel.form.press("btnClose"));

    // The test play, won with stage 1's solution; the editor comes back.
    click(*main->editorMode->edwin->btnTest);
    std::vector<Hold> holds;
    std::string error;
    ASSERT_TRUE(parseInputs(server::readFile(std::string(HALVO_SOURCE_DIR) + "/data/stage01.inputs"), holds, error)) << error;
    KeyScript script(holds);
    for (int f = 0; f < 3000 && !main->editorMode; ++f) {
        script.step(p.root);
        p.runFrame();
    }
    ASSERT_NE(main->editorMode, nullptr) << "the editor is back after the test";

    click(*main->editorMode->edwin->btnPublish);
    EXPECT_EQ(panel.said, "") << "a won test: nothing is missing";
    ASSERT_TRUE(panel.form.press("btnSend"));
    EXPECT_TRUE(panel.sending);
    untilAnswered();
    EXPECT_FALSE(panel.sending);
    ASSERT_EQ(db->count(), 1) << panel.said;
    auto listed = db->list(0, 10);
    const std::string id = listed.at(0).id;
    EXPECT_EQ(listed[0].name, "My first");
    EXPECT_EQ(listed[0].user, "Tess");
    EXPECT_NE(panel.said.find(id), std::string::npos) << panel.said;
    EXPECT_TRUE(main->ownsPublished(id));
    // The token is kept on disk, for the next run.
    auto kept = LocalStore::open(p.dataDir, "halvoPublished");
    EXPECT_TRUE(kept->data[id]["token"].is_string());

    // Found in the list, with its take-down button; played from it; taken down.
    main->destroyEngine();
    p.releaseDeferred();
    StageSelect& select = *main->stageSelect;
    select.visible = true;
    select.toggleUserStages();
    UserStagesScreen& list = *select.userStagesScreen;
    untilAnswered();
    ASSERT_EQ(list.listItems.size(), 1u) << list.saying();
    ASSERT_FALSE(list.shownRows().empty());
    StageListItem& row = *list.shownRows().front();
    EXPECT_EQ(row.id, id);
    EXPECT_TRUE(row.btnTakeDown->visible);
    click(*row.btnPlay);
    untilAnswered();
    ASSERT_NE(main->engine, nullptr);
    EXPECT_EQ(main->publishedStageID, "published_" + id);
    // Given up (Backspace): back at the list.
    KeyEvent back{keycode::BACKSPACE};
    p.root.dispatchKeyDown(back);
    p.root.dispatchKeyUp(back);
    for (int f = 0; f < 5 && main->engine; ++f) p.runFrame();
    EXPECT_EQ(main->engine, nullptr);
    EXPECT_TRUE(select.visible);
    EXPECT_TRUE(list.visible);

    click(*row.btnTakeDown);
    EXPECT_EQ(p.http->pending(), 0u) << "the first press asks";
    click(*row.btnTakeDown);
    untilAnswered();
    EXPECT_EQ(db->count(), 0);
    EXPECT_TRUE(list.listItems.empty());
    EXPECT_FALSE(main->ownsPublished(id));
}

}  // namespace
}  // namespace halvo
