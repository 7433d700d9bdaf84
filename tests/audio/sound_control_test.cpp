/*
 * Checks which sounds SoundControl starts and stops, at what volume and with how many loops,
 * without playing anything. Each test attaches a recording backend and a seeded random source,
 * calls the static functions the game calls, and reads the backend's log. Channels and volumes are
 * static members of SoundControl, so the order of calls within a test matters: later checks build
 * on the channels and the current piece that earlier calls left behind.
 */
#include "audio/sound_control.h"

#include <gtest/gtest.h>

#include "platform/audio_backend.h"
#include "platform/random.h"

namespace halvo {
namespace {

// The recorder is new for each test, so its log starts empty, and the seed is fixed, so the draws
// repeat. SoundControl is given their addresses, which is why both are members and outlive
// SetUp().
struct Sound : ::testing::Test {
    RecordingAudio audio;
    Random random{7};
    void SetUp() override { SoundControl::attach(&audio, &random); }
    // Needs at least one entry in the log. Stops are logged too, so the last entry is not
    // necessarily a sound that started.
    const RecordingAudio::Entry& last() { return audio.log.back(); }
};

TEST_F(Sound, CuesPlayAtTheirVolumeTimesTheEffectsVolume) {
    struct Case {
        void (*play)();
        const char* prefix;
        double volume;
    } cases[] = {
        {SoundControl::circuitConnect, "circuit", 0.2}, {SoundControl::levelStop, "levelStop", 0.6},
        {SoundControl::bouncy, "bouncy", 0.6},          {SoundControl::switched, "switchPress", 0.6},
        {SoundControl::monsterDie, "monsterDie", 0.5},  {SoundControl::door, "doorOpen", 0.8},
        {SoundControl::playerDie, "die", 0.8},          {SoundControl::playerWin, "win", 0.8},
        {SoundControl::playerJump, "jump", 0.8},        {SoundControl::step, "step", 0.1},
        {SoundControl::keyboard, "keyboard", 0.8},      {SoundControl::monsterIdle, "monsterIdle", 0.5},
        {SoundControl::monsterAttack, "monsterAttack", 0.5},
    };
    // With the effects volume at 0 a cue is still started, at volume 0: were it skipped, last()
    // would show the previous cue and the id check would fail.
    for (double effects : {1.0, 0.0}) {
        SoundControl::effectsVolume = effects;
        for (const auto& c : cases) {
            c.play();
            // Only the start of the id is compared, because some cues add a variant number, such
            // as jump2.
            EXPECT_EQ(last().id.rfind(c.prefix, 0), 0u) << last().id;
            EXPECT_DOUBLE_EQ(last().volume, c.volume * effects) << c.prefix;
            EXPECT_EQ(last().loops, 0);
        }
    }
}

TEST_F(Sound, VariantsFollowTheFloorOfRandomTimesTheFactor) {
    // The random source gives the same sequence to the rule as to this check.
    Random check{7};
    // The two sources stay in step only while playerJump() draws exactly one number per call. A
    // draw of 0.5 gives 1.45 and so jump1; jump2 needs a draw of at least 2 / 2.9, about 0.69.
    for (int i = 0; i < 200; ++i) {
        SoundControl::playerJump();
        int expected = static_cast<int>(check.next() * 2.9);
        EXPECT_EQ(last().id, "jump" + std::to_string(expected));
    }
    std::set<std::string> seen;
    for (int i = 0; i < 400; ++i) {
        SoundControl::keyboard();
        seen.insert(last().id);
    }
    // Equality shows both that all four variants turn up and that no fifth one does.
    EXPECT_EQ(seen, (std::set<std::string>{"keyboard0", "keyboard1", "keyboard2", "keyboard3"}));
}

TEST_F(Sound, ASoundIsLoadedOnceAndAMissingOneIsSilent) {
    for (int i = 0; i < 5; ++i) SoundControl::circuitConnect();
    EXPECT_EQ(audio.loads, 1);
    // A sound that cannot be loaded gives no channel and starts nothing, so the last started id is
    // still the earlier cue.
    audio.missing = {"win"};
    EXPECT_EQ(SoundControl::playGlobalSound("win"), NO_CHANNEL);
    EXPECT_EQ(audio.startedIds().back(), "circuit");
}

TEST_F(Sound, TheThreeLoops) {
    SoundControl::tubesActive();
    Channel hum = SoundControl::activeSound;
    EXPECT_EQ(last().loops, SoundControl::LOOPFOREVER);
    EXPECT_DOUBLE_EQ(last().volume, 0.4);
    SoundControl::tubesActive();  // already humming: nothing new
    EXPECT_EQ(audio.startedIds().size(), 1u);
    SoundControl::tubesInactive();
    EXPECT_EQ(SoundControl::activeSound, NO_CHANNEL);
    // A stop is an entry of its own, with start false and the channel that was stopped.
    EXPECT_FALSE(last().start);
    EXPECT_EQ(last().channel, hum);

    SoundControl::levelMove();
    Channel slide = SoundControl::movingSound;
    SoundControl::levelStop();
    // The slide loop stops, the stop cue plays, and the field keeps the old channel.
    EXPECT_EQ(audio.log[audio.log.size() - 2].channel, slide);
    EXPECT_FALSE(audio.log[audio.log.size() - 2].start);
    EXPECT_EQ(last().id, "levelStop");
    EXPECT_EQ(SoundControl::movingSound, slide);

    SoundControl::ambientStart();
    Channel first = SoundControl::ambientSound;
    // Unlike the tube hum, a second call starts the ambience anew on another channel.
    SoundControl::ambientStart();
    EXPECT_NE(SoundControl::ambientSound, first);
    EXPECT_DOUBLE_EQ(last().volume, 0.2);
    SoundControl::tubesActive();
    // At this point the hum and the ambience are running, while movingSound still holds the
    // channel of the slide that has already stopped. All three fields must be cleared.
    SoundControl::stopAllSounds();
    EXPECT_EQ(SoundControl::ambientSound, NO_CHANNEL);
    EXPECT_EQ(SoundControl::activeSound, NO_CHANNEL);
    EXPECT_EQ(SoundControl::movingSound, NO_CHANNEL);

    // With no free channel the loop field stays empty, so the next call tries again.
    audio.refusePlay = true;
    SoundControl::tubesActive();
    EXPECT_EQ(SoundControl::activeSound, NO_CHANNEL);
    audio.refusePlay = false;
    SoundControl::tubesActive();
    EXPECT_NE(SoundControl::activeSound, NO_CHANNEL);
}

TEST_F(Sound, MusicSwitchesPiecesAndLoopsAfterItsFirstPlaying) {
    SoundControl::musicVolume = SoundControl::DEFAULTMUSICVOL;
    SoundControl::playMusic("menu1");
    Channel first = SoundControl::music;
    EXPECT_EQ(audio.startedIds(true), std::vector<std::string>{"menu1"});
    EXPECT_EQ(last().loops, 0);
    SoundControl::playMusic("menu1");  // already current: nothing
    EXPECT_EQ(audio.startedIds(true).size(), 1u);
    SoundControl::playMusic("menu1", true);  // forced: again from the start
    EXPECT_EQ(audio.startedIds(true).size(), 2u);
    EXPECT_NE(SoundControl::music, first);
    // Plays the part of the backend reporting that the piece has ended. The first playing has no
    // loops; only this report makes SoundControl start the piece again with MUSICLOOPS.
    audio.finish(SoundControl::music);
    EXPECT_EQ(last().loops, SoundControl::MUSICLOOPS);
    EXPECT_EQ(last().id, "menu1");
    EXPECT_DOUBLE_EQ(last().volume, 1);
    EXPECT_EQ(SoundControl::lastMusic, "menu1");
    // After a stop, the same piece without force stays silent.
    SoundControl::stopMusic();
    // Stopping does not forget which piece was current, so without force this counts as already
    // playing and no channel is opened.
    SoundControl::playMusic("menu1");
    EXPECT_EQ(SoundControl::music, NO_CHANNEL);
    // Music ignores the effects volume but follows the music volume.
    SoundControl::effectsVolume = 0;
    SoundControl::musicVolume = 0;
    SoundControl::playMusic("game1");
    EXPECT_DOUBLE_EQ(last().volume, 0);
    SoundControl::musicVolume = 1;
    // Force is needed because game1 is already current; without it nothing would start and the new
    // volume would not reach the log.
    SoundControl::playMusic("game1", true);
    EXPECT_DOUBLE_EQ(last().volume, 1);
}

}  // namespace
}  // namespace halvo
