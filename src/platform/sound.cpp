// Loading and playing the cues.
#include "platform/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

namespace skirmish {

const char* soundFile(Cue cue) {
    switch (cue) {
        case Cue::laser:
            return "hangok/lezer.wav";
        case Cue::alert:
            return "hangok/riasztas.wav";
        case Cue::trained:
            return "hangok/kikepzes.wav";
        case Cue::built:
            return "hangok/felepult.wav";
        case Cue::lost:
            return "hangok/elveszett.wav";
        case Cue::victory:
            return "hangok/gyozelem.wav";
        case Cue::defeat:
            return "hangok/vereseg.wav";
        case Cue::click:
            return "hangok/katt.wav";
    }
    return "";
}

Sound::~Sound() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (Mix_Chunk* c : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Sound::open(const std::string& folder) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 512) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    open_ = true;
    Mix_AllocateChannels(16);
    for (int k = 0; k < kCueCount; ++k) {
        const std::string path = folder + "/" + soundFile(static_cast<Cue>(k));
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
