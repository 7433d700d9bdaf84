#pragma once
// Playback of the game's synthesized sounds through SDL_mixer, and the silent stand-in used
// when no audio device can be opened.

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_backend.h"
#include "platform/playback_table.h"

namespace halvo {

// Runs `start` with standard error sent nowhere: the sound libraries under SDL report a missing
// sound device in many lines of their own, where one line of ours says it all.
bool withoutStderr(const std::function<bool()>& start);

// Plays nothing and loads nothing, so every request is answered and none is heard.
class SilentAudio : public AudioBackend {
public:
    bool load(const std::string&) override { return false; }
    Channel play(const std::string&, double, double, int, double, bool) override {
        return NO_CHANNEL;
    }
    void stop(Channel) override {}
    double positionMs(Channel) const override { return 0; }
    double lengthMs(const std::string&) const override { return 0; }
};

class SdlAudio : public AudioBackend {
public:
    static constexpr int FREQUENCY = 44100;
    static constexpr int CHUNKSIZE = 1024;
    static constexpr int CHANNELS = 32;
    // Channel 0 belongs to the music; cues and loops share the rest.
    static constexpr int MUSICCHANNEL = 0;

    // The mixer on the default device, or none when it cannot be opened.
    static std::unique_ptr<SdlAudio> open();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool load(const std::string& id) override;
    Channel play(const std::string& id, double volume, double pan, int loops, double startMs,
                 bool music) override;
    void stop(Channel ch) override;
    double positionMs(Channel ch) const override;
    double lengthMs(const std::string& id) const override;

    // The SDL event type by which the mixer's thread reports a finished channel.
    Uint32 eventType() const { return eventType_; }
    // On the program's thread, for each event of eventType(): reports the end to onComplete.
    void handleEvent(const SDL_Event& e);
    // Between frames: starts what waited for sounds whose synthesis has finished.
    void pump();
    // Starts making every cue and music piece now. Where sounds cannot be made off the
    // program's thread (the browser), this is done before the first frame, so that no frame
    // of play waits for one (a music piece takes a good part of a second).
    void makeEverySound();

private:
    SdlAudio(Uint32 eventType, int frequency, Uint16 format, int channels);
    static void channelFinished(int mix);

    struct Playback {
        std::string id;
        double volume = 1, pan = 0;
        int loops = 0;
        double startMs = 0;
        bool music = false;
        Uint32 startedAt = 0;  // SDL ticks when it began to sound; 0 while waiting for its data
        // For a start past the beginning: a chunk over the tail of the sound's samples.
        Mix_Chunk* tail = nullptr;
    };
    struct FreeChunk {
        void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
    };
    // A sound made off the program's thread: a chunk over its samples when they are already
    // in the mixer's format, else its WAV bytes, which the mixer converts on this thread.
    struct MadeSound {
        std::unique_ptr<Mix_Chunk, FreeChunk> chunk;
        std::vector<uint8_t> wav;
    };
    static MadeSound make(const std::string& id, int frequency, Uint16 format, int channels);
    bool start(Channel h, Playback& p);
    void release(Channel h);
    double bytesPerMs() const;

    Uint32 eventType_;
    int frequency_, channels_;
    Uint16 format_;
    PlaybackTable table_;
    std::map<Channel, Playback> playbacks_;
    std::map<std::string, Mix_Chunk*> chunks_;
    // Sounds being synthesized off the program's thread.
    std::map<std::string, std::future<MadeSound>> making_;
    // The handle each mixer channel plays, read by the mixer's thread when it finishes.
    std::atomic<Channel> playing_[CHANNELS];
};

}  // namespace halvo
