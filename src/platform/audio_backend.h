#pragma once
// Playback of the program's sounds by id. The SDL backend plays them through the mixer;
// the recording backend keeps a log of every start and stop for tests and replays.

#include <functional>
#include <string>
#include <vector>

namespace halvo {

using Channel = int;  // a running playback; negative means none
constexpr Channel NO_CHANNEL = -1;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Makes the sound for `id` ready to play; false when the assets have no such sound.
    virtual bool load(const std::string& id) = 0;
    // Starts a loaded sound (or music piece) at `startMs`; `loops` is the number of
    // extra repeats. Returns NO_CHANNEL when nothing could be started.
    virtual Channel play(const std::string& id, double volume, double pan, int loops,
                         double startMs, bool music) = 0;
    virtual void stop(Channel ch) = 0;
    virtual double positionMs(Channel ch) const = 0;
    virtual double lengthMs(const std::string& id) const = 0;
    // Called between frames, on the program's thread, when a channel finishes playing.
    std::function<void(Channel)> onComplete;
};

// Records what would be heard. Every known id "plays"; a playback ends only when stopped
// or when `finish` is called, so tests decide when a piece completes.
class RecordingAudio : public AudioBackend {
public:
    struct Entry {
        bool start = true;  // false: a stop
        std::string id;
        double volume = 0, pan = 0;
        int loops = 0;
        double startMs = 0;
        bool music = false;
        Channel channel = NO_CHANNEL;
    };
    std::vector<Entry> log;
    int loads = 0;
    // Ids that load() refuses (the assets lack them); and whether play() fails (no channels).
    std::vector<std::string> missing;
    bool refusePlay = false;
    double pieceLengthMs = 30000;

    bool load(const std::string& id) override;
    Channel play(const std::string& id, double volume, double pan, int loops, double startMs,
                 bool music) override;
    void stop(Channel ch) override;
    double positionMs(Channel ch) const override;
    double lengthMs(const std::string&) const override { return pieceLengthMs; }
    void finish(Channel ch);  // the playback reaches its end
    std::vector<std::string> startedIds(bool music = false) const;

private:
    struct Running {
        Channel ch;
        std::string id;
    };
    std::vector<Running> running_;
    Channel next_ = 1;
};

}  // namespace halvo
