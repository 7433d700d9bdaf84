#include "platform/sdl/sdl_audio.h"

#ifdef __unix__
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>

#include "assets/sound_synth.h"

namespace halvo {

namespace {

// The mixer's finished-channel callback carries no user data: it finds the one open mixer here.
std::atomic<SdlAudio*> openMixer{nullptr};

bool isKnown(const std::string& id) {
    for (const auto* ids : {&cueSoundIds(), &musicIds()}) {
        if (std::find(ids->begin(), ids->end(), id) != ids->end()) return true;
    }
    return false;
}

Mix_Chunk* chunkFromWav(const std::vector<uint8_t>& wav) {
    if (wav.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
}

}  // namespace

SdlAudio::MadeSound SdlAudio::make(const std::string& id, int frequency, Uint16 format, int channels) {
    // Samples in the mixer's own format are made straight into the buffer the chunk keeps,
    // so a music piece is held once; any other format goes through a WAV for the mixer to
    // convert.
    Uint8* raw = nullptr;
    Uint32 rawBytes = 0;
    Pcm pcm;
    bool made = synthesizeSoundInto(id, [&](int rate, int soundChannels, std::size_t samples) -> int16_t* {
        const std::size_t bytes = samples * sizeof(int16_t);
        if (rate == frequency && soundChannels == channels && format == AUDIO_S16SYS && bytes > 0 &&
            bytes <= UINT32_MAX) {
            raw = static_cast<Uint8*>(SDL_malloc(bytes));
            rawBytes = static_cast<Uint32>(bytes);
            return reinterpret_cast<int16_t*>(raw);
        }
        pcm.sampleRate = rate;
        pcm.channels = soundChannels;
        pcm.samples.resize(samples);
        return pcm.samples.data();
    });
    MadeSound sound;
    if (!made) {
        SDL_free(raw);
        return sound;
    }
    if (!raw) {
        sound.wav = encodeWav(pcm);
        return sound;
    }
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (!chunk) {
        SDL_free(raw);
        return sound;
    }
    // Allocated: Mix_FreeChunk frees the samples with the chunk.
    chunk->allocated = 1;
    chunk->abuf = raw;
    chunk->alen = rawBytes;
    chunk->volume = MIX_MAX_VOLUME;
    sound.chunk.reset(chunk);
    return sound;
}

bool withoutStderr(const std::function<bool()>& start) {
#ifdef __unix__
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO), nowhere = ::open("/dev/null", O_WRONLY);
    if (saved >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    bool ok = start();
    std::fflush(stderr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (nowhere >= 0) close(nowhere);
    return ok;
#else
    return start();
#endif
}

std::unique_ptr<SdlAudio> SdlAudio::open() {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) return nullptr;
    if (!withoutStderr([] { return Mix_OpenAudio(FREQUENCY, AUDIO_S16SYS, 2, CHUNKSIZE) == 0; })) {
        std::cerr << "halvo: no sound device, so the game plays silently (" << Mix_GetError() << ")\n";
        return nullptr;
    }
    Uint32 type = SDL_RegisterEvents(1);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (type == Uint32(-1) || Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        Mix_CloseAudio();
        return nullptr;
    }
    return std::unique_ptr<SdlAudio>(new SdlAudio(type, frequency, format, channels));
}

SdlAudio::SdlAudio(Uint32 eventType, int frequency, Uint16 format, int channels)
    : eventType_(eventType), frequency_(frequency), channels_(channels), format_(format),
      table_(CHANNELS) {
    for (auto& p : playing_) p.store(NO_CHANNEL);
    Mix_AllocateChannels(CHANNELS);
    // Keeps the mixer's own channel picking (not used here) off the music's channel.
    Mix_ReserveChannels(1);
    openMixer.store(this);
    Mix_ChannelFinished(channelFinished);
}

SdlAudio::~SdlAudio() {
    Mix_ChannelFinished(nullptr);
    openMixer.store(nullptr);
    Mix_HaltChannel(-1);
    for (auto& [h, p] : playbacks_) {
        if (p.tail) Mix_FreeChunk(p.tail);
    }
    for (auto& [id, c] : chunks_) Mix_FreeChunk(c);
    // Music still being made is waited for by the futures themselves.
    making_.clear();
    Mix_CloseAudio();
}

void SdlAudio::channelFinished(int mix) {
    // On the mixer's thread (or inside Mix_HaltChannel): only hand the news over.
    SdlAudio* self = openMixer.load();
    if (!self || mix < 0 || mix >= CHANNELS) return;
    SDL_Event e{};
    e.type = self->eventType_;
    e.user.code = self->playing_[mix].load();
    e.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(mix));
    SDL_PushEvent(&e);
}

bool SdlAudio::load(const std::string& id) {
    if (chunks_.count(id) || making_.count(id)) return true;
    if (!isKnown(id)) return false;
    // Sounds are made off the program's thread, so no frame waits for one (a music piece
    // takes a good part of a second); what is asked for meanwhile starts when it is ready.
#ifdef __EMSCRIPTEN__
    // A page without cross-origin isolation has no threads: the browser makes it at once.
    std::promise<MadeSound> made;
    made.set_value(make(id, frequency_, format_, channels_));
    making_[id] = made.get_future();
#else
    making_[id] = std::async(std::launch::async, make, id, frequency_, format_, channels_);
#endif
    return true;
}

Channel SdlAudio::play(const std::string& id, double volume, double pan, int loops,
                       double startMs, bool music) {
    if (!chunks_.count(id) && !making_.count(id)) return NO_CHANNEL;
    Channel h = table_.open();
    Playback& p = playbacks_[h];
    p.id = id;
    p.volume = volume;
    p.pan = pan;
    p.loops = std::max(loops, 0);
    p.startMs = std::isfinite(startMs) ? std::max(startMs, 0.0) : 0;
    p.music = music;
    // A sound still being made starts once it is ready (see pump).
    if (!chunks_.count(id)) return h;
    if (!start(h, p)) {
        release(h);
        return NO_CHANNEL;
    }
    return h;
}

bool SdlAudio::start(Channel h, Playback& p) {
    Mix_Chunk* whole = chunks_[p.id];
    int mix = p.music ? MUSICCHANNEL : table_.freeChannel(MUSICCHANNEL + 1, CHANNELS);
    if (p.music) {
        // One piece at a time: a new one takes the channel from the old without its end.
        Channel old = table_.holder(MUSICCHANNEL);
        if (old != NO_CHANNEL) stop(old);
    }
    if (mix < 0) return false;
    Mix_Chunk* chunk = whole;
    if (p.startMs > 0) {
        // Starting into the sound: a chunk over the rest of the samples, whole frames only.
        Uint32 frame = static_cast<Uint32>(channels_ * (SDL_AUDIO_BITSIZE(format_) / 8));
        auto skip = static_cast<Uint32>(p.startMs * bytesPerMs());
        skip -= skip % std::max<Uint32>(frame, 1);
        if (skip >= whole->alen) return false;
        p.tail = Mix_QuickLoad_RAW(whole->abuf + skip, whole->alen - skip);
        if (!p.tail) return false;
        chunk = p.tail;
    }
    table_.assign(h, mix);
    playing_[mix].store(h);
    Mix_Volume(mix, mixerVolume(p.volume));
    // Effects stay on a channel: always set the panning, centre included, which clears it.
    auto [left, right] = mixerPanning(p.pan);
    Mix_SetPanning(mix, left, right);
    if (Mix_PlayChannel(mix, chunk, p.loops) < 0) {
        table_.close(h);
        playing_[mix].store(NO_CHANNEL);
        return false;
    }
    p.startedAt = std::max<Uint32>(SDL_GetTicks(), 1);
    return true;
}

void SdlAudio::stop(Channel h) {
    int mix = table_.close(h);
    // Halting reports the end at once, from this thread; the handle is closed, so that
    // notice is dropped and onComplete never hears of it.
    if (mix >= 0) Mix_HaltChannel(mix);
    auto it = playbacks_.find(h);
    if (it == playbacks_.end()) return;
    if (it->second.tail) Mix_FreeChunk(it->second.tail);
    playbacks_.erase(it);
}

void SdlAudio::release(Channel h) {
    table_.close(h);
    auto it = playbacks_.find(h);
    if (it == playbacks_.end()) return;
    if (it->second.tail) Mix_FreeChunk(it->second.tail);
    playbacks_.erase(it);
}

void SdlAudio::handleEvent(const SDL_Event& e) {
    if (e.type != eventType_) return;
    int mix = static_cast<int>(reinterpret_cast<intptr_t>(e.user.data1));
    Channel h = e.user.code;
    if (!table_.finished(mix, h)) return;
    // The channel has stopped reading the tail chunk, so it can go now.
    release(h);
    if (onComplete) onComplete(h);
}

void SdlAudio::makeEverySound() {
    for (const auto* ids : {&cueSoundIds(), &musicIds()}) {
        for (const std::string& id : *ids) load(id);
    }
    pump();
}

void SdlAudio::pump() {
    for (auto it = making_.begin(); it != making_.end();) {
        if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        std::string id = it->first;
        MadeSound made = it->second.get();
        Mix_Chunk* c = made.chunk ? made.chunk.release() : chunkFromWav(made.wav);
        it = making_.erase(it);
        if (c) chunks_[id] = c;
        // Start what was asked for meanwhile, or give it up when the piece failed.
        std::vector<Channel> waiting;
        for (auto& [h, p] : playbacks_) {
            if (p.id == id && p.startedAt == 0) waiting.push_back(h);
        }
        for (Channel h : waiting) {
            auto pit = playbacks_.find(h);
            if (pit == playbacks_.end()) continue;
            if (!c || !start(h, pit->second)) release(h);
        }
    }
}

double SdlAudio::positionMs(Channel h) const {
    auto it = playbacks_.find(h);
    if (it == playbacks_.end()) return 0;
    const Playback& p = it->second;
    if (p.startedAt == 0) return p.startMs;
    return playbackPositionMs(p.startMs, SDL_GetTicks() - p.startedAt, lengthMs(p.id));
}

double SdlAudio::lengthMs(const std::string& id) const {
    auto it = chunks_.find(id);
    if (it == chunks_.end()) return 0;
    return it->second->alen / bytesPerMs();
}

double SdlAudio::bytesPerMs() const {
    return frequency_ * channels_ * (SDL_AUDIO_BITSIZE(format_) / 8) / 1000.0;
}

}  // namespace halvo
