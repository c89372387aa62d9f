// SDL drawing. Colours arrive as $BBGGRR and are split here.
#include "platform/sdl_canvas.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace skirmish {
namespace {

// Draws pictures, shapes and text through an SDL renderer that the caller owns. Pictures become
// textures once, in the constructor, while each text becomes a texture when first drawn or
// measured and is then cached by its words and colour. setPen and setBrush only store state that
// line, rectangle and textOut use later. The canvas must be destroyed before its renderer and
// while that renderer is still valid, because it frees its textures itself.
constexpr Uint8 red(Color c) {
    return static_cast<Uint8>(c & 0xFF);
}
constexpr Uint8 green(Color c) {
    return static_cast<Uint8>((c >> 8) & 0xFF);
}
constexpr Uint8 blue(Color c) {
    return static_cast<Uint8>((c >> 16) & 0xFF);
}
// Counts texts, not bytes: one string in two colours takes two places.
constexpr std::size_t kTextCacheLimit = 512;

}  // namespace

std::string findSansFont() {
    // A configuration of our own, destroyed after the look-up: nothing of fontconfig outlives it.
    std::string path;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return path;
    if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"))) {
        // The two substitutions fill in the pattern from the configuration and the defaults;
        // FcFontMatch needs both done first.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* file = nullptr;
            // The string belongs to `match`, so it is copied into `path` before the pattern is
            // destroyed. The path stays empty when any step fails.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                path = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return path;
}

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, const PictureFiles& pictures, TTF_Font* font)
    : renderer_(renderer), font_(font) {
    for (std::size_t i = 0; i < kLoadedPictureCount; ++i) {
        SDL_Surface* s = pictures.surfaces[i].get();
        // A picture that was not loaded gets no texture, and draw skips it.
        if (!s) continue;
        textures_[i] = SDL_CreateTextureFromSurface(renderer_, s);
        // The first failure ends the loop with error_ set; textures made before it are freed by
        // the destructor.
        if (!textures_[i]) {
            error_ = assetPath(static_cast<Pic>(i)) + ": cannot make a texture: " + SDL_GetError();
            return;
        }
        sizes_[i] = {s->w, s->h};
    }
}

SdlCanvas::~SdlCanvas() {
    for (SDL_Texture* t : textures_)
        if (t) SDL_DestroyTexture(t);
    for (auto& [key, t] : texts_)
        SDL_DestroyTexture(t.texture);
}

void SdlCanvas::setColor(Color c) {
    SDL_SetRenderDrawColor(renderer_, red(c), green(c), blue(c), 255);
}

void SdlCanvas::draw(Pic pic, int32_t x, int32_t y) {
    const auto i = static_cast<std::size_t>(pic);
    if (i >= kLoadedPictureCount || !textures_[i]) return;
    const SDL_Rect dst{x, y, sizes_[i].w, sizes_[i].h};
    SDL_RenderCopy(renderer_, textures_[i], nullptr, &dst);
}

void SdlCanvas::fillRect(int32_t x, int32_t y, int32_t width, int32_t height, Color c) {
    if (width <= 0 || height <= 0) return;
    // Clip to the output first: the battlefield is far larger than the window.
    int ow = 0, oh = 0;
    SDL_RenderGetLogicalSize(renderer_, &ow, &oh);  // the screen, where it is scaled to the window
    if (ow == 0) SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    // The sums are done in 64 bits because x + width may pass the int32_t range. With x -50, width
    // 200 and an output 800 wide, x1 is 0 and x2 is 150, so 150 pixels are filled.
    const int64_t x1 = std::max<int64_t>(x, 0), y1 = std::max<int64_t>(y, 0);
    const int64_t x2 = std::min<int64_t>(int64_t{x} + width, ow),
                  y2 = std::min<int64_t>(int64_t{y} + height, oh);
    if (x2 <= x1 || y2 <= y1) return;
    setColor(c);
    const SDL_Rect r{static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
                     static_cast<int>(y2 - y1)};
    SDL_RenderFillRect(renderer_, &r);
}

void SdlCanvas::focusRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right <= left || bottom <= top) return;
    // Alternating black and white dots stay visible on any background. The point lists are kept
    // between calls: a frame may mark thousands of selected units.
    std::vector<SDL_Point>& dark = darkDots_;
    std::vector<SDL_Point>& light = lightDots_;
    dark.clear();
    light.clear();
    // Colour goes by screen position, so the dots of touching rectangles line up. A negative odd
    // sum gives -1, which is not 0 and so still light.
    auto dot = [&](int32_t x, int32_t y) { ((x + y) % 2 == 0 ? dark : light).push_back({x, y}); };
    // right and bottom are exclusive. The rows include the corners and the columns leave them out:
    // a 3 x 3 rectangle gives 3 + 3 + 2 = 8 dots, 4 dark and 4 light.
    for (int32_t x = left; x < right; ++x)
        dot(x, top), dot(x, bottom - 1);
    for (int32_t y = top + 1; y < bottom - 1; ++y)
        dot(left, y), dot(right - 1, y);
    setColor(kBlack);
    SDL_RenderDrawPoints(renderer_, dark.data(), static_cast<int>(dark.size()));
    setColor(kWhite);
    SDL_RenderDrawPoints(renderer_, light.data(), static_cast<int>(light.size()));
}

void SdlCanvas::rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x2 <= x1 || y2 <= y1) return;
    const SDL_Rect r{x1, y1, x2 - x1, y2 - y1};
    setColor(brush_);
    SDL_RenderFillRect(renderer_, &r);
    setColor(pen_);
    // A wide pen grows inwards, one outline per step, and stops when nothing is left inside: a
    // side of 5 gives outlines of 5, 3 and 1 even if the pen is 10 wide.
    for (int32_t k = 0; k < penWidth_ && 2 * k < r.w && 2 * k < r.h; ++k) {
        const SDL_Rect edge{r.x + k, r.y + k, r.w - 2 * k, r.h - 2 * k};
        SDL_RenderDrawRect(renderer_, &edge);
    }
}

const SdlCanvas::Text& SdlCanvas::rendered(std::string_view text, Color c) {
    std::string key(text);
    // The zero byte keeps text and colour apart: without it "a1" in colour 2 and "a" in colour 12
    // would share the key "a12".
    key += '\0';
    key += std::to_string(c);
    if (auto it = texts_.find(key); it != texts_.end()) return it->second;
    // A full cache is emptied whole, so a reference returned earlier is good only until the next
    // call of rendered.
    if (texts_.size() >= kTextCacheLimit) {
        for (auto& [k, t] : texts_)
            SDL_DestroyTexture(t.texture);
        texts_.clear();
    }
    Text t;
    const std::string str(text);
    if (font_ && !str.empty()) {
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(font_, str.c_str(),
                                                    SDL_Color{red(c), green(c), blue(c), 255})) {
            t.texture = SDL_CreateTextureFromSurface(renderer_, s);
            t.w = s->w;
            t.h = s->h;
            SDL_FreeSurface(s);
        }
    }
    // Empty or failed texts are cached too, with a null texture, so they are not tried again until
    // the cache is emptied.
    return texts_.emplace(std::move(key), t).first->second;
}

void SdlCanvas::textOut(int32_t x, int32_t y, std::string_view str) {
    const Text& t = rendered(str, kBlack);
    // The background is filled even when there is no texture; a text of size 0 fills nothing.
    fillRect(x, y, t.w, t.h, brush_);
    if (!t.texture) return;
    const SDL_Rect dst{x, y, t.w, t.h};
    SDL_RenderCopy(renderer_, t.texture, nullptr, &dst);
}

void SdlCanvas::text(int32_t x, int32_t y, std::string_view str, Color c) {
    const Text& t = rendered(str, c);
    if (!t.texture) return;
    const SDL_Rect dst{x, y, t.w, t.h};
    SDL_RenderCopy(renderer_, t.texture, nullptr, &dst);
}

Size SdlCanvas::textSize(std::string_view str) {
    // The size does not depend on the colour; measuring in black lets a textOut of the same words
    // reuse the texture.
    const Text& t = rendered(str, kBlack);
    return {t.w, t.h};
}

void SdlCanvas::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Set before widePenLine because the lambda draws without choosing a colour.
    setColor(pen_);
    widePenLine(x1, y1, x2, y2, penWidth_, [&](int32_t a, int32_t b, int32_t c, int32_t d) {
        SDL_RenderDrawLine(renderer_, a, b, c, d);
    });
}

void SdlCanvas::setPen(Color c, int32_t width) {
    pen_ = c;
    penWidth_ = width;
}

void SdlCanvas::setBrush(Color c) {
    brush_ = c;
}

}  // namespace skirmish
