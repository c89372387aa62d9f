// Loading and playing the cues.
#include "platform/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace skirmish {

Sound::~Sound() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (Mix_Chunk* c : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {

// Whether there is anything to play on: a sound server's socket or an ALSA playback device, or
// a driver the user asked SDL for. Without one SDL would still try ALSA, which writes its
// complaints to stderr; a machine without sound just plays silently.
bool audioDevicePresent() {
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    if (asked && *asked) return true;
    std::error_code ec;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
        for (const char* socket : {"pulse/native", "pipewire-0"})
            if (std::filesystem::exists(std::filesystem::path(run) / socket, ec)) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
        if (entry.path().filename().string().rfind("pcm", 0) == 0) return true;
    return false;
}

}  // namespace

bool Sound::open(const std::string& folder) {
    if (!audioDevicePresent() || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 512) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    open_ = true;
    Mix_AllocateChannels(16);
    for (int k = 0; k < kCueCount; ++k) {
        const std::string path = folder + "/" + cueSoundFile(static_cast<Cue>(k));
        chunks_[static_cast<std::size_t>(k)] = Mix_LoadWAV(path.c_str());
        if (!chunks_[static_cast<std::size_t>(k)])
            std::fprintf(stderr, "skirmish: %s: cannot load the sound (%s); it stays silent\n",
                         path.c_str(), Mix_GetError());
    }
    return true;
}

void Sound::play(Cue cue) {
    Mix_Chunk* c = chunks_[static_cast<std::size_t>(cue)];
    if (!open_ || muted_ || !c) return;
    Mix_PlayChannel(-1, c, 0);  // every channel busy: this one is left out
}

void Sound::drain() const {
    while (open_ && Mix_Playing(-1) > 0)
        SDL_Delay(10);
}

}  // namespace skirmish
