// The canvas on an SDL renderer: the window's in the game, a software one into a surface for
// screenshots and pixel tests.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/picture_files.h"
#include "ui/canvas.h"

namespace skirmish {

// A sans-serif font file found by fontconfig, or empty.
std::string findSansFont();

class SdlCanvas final : public Canvas {
  public:
    // Makes textures of the pictures for `renderer`; `font` stays owned by the caller.
    SdlCanvas(SDL_Renderer* renderer, const PictureFiles& pictures, TTF_Font* font);
    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    // False when a texture could not be made; `error()` says why.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    void draw(Pic pic, int32_t x, int32_t y) override;
    void fillRect(int32_t x, int32_t y, int32_t width, int32_t height, Color c) override;
    void focusRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void textOut(int32_t x, int32_t y, std::string_view text) override;
    void text(int32_t x, int32_t y, std::string_view text, Color c) override;
    Size textSize(std::string_view text) override;
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void setPen(Color c, int32_t width) override;
    void setBrush(Color c) override;

  private:
    struct Text {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    const Text& rendered(std::string_view text, Color c);
    void setColor(Color c);

    SDL_Renderer* renderer_;
    TTF_Font* font_;
    std::array<SDL_Texture*, kLoadedPictureCount> textures_{};
    std::array<Size, kLoadedPictureCount> sizes_{};
    std::unordered_map<std::string, Text> texts_;
    std::vector<SDL_Point> darkDots_, lightDots_;
    std::string error_;
    Color pen_ = kBlack;
    int32_t penWidth_ = 1;
    Color brush_ = kWhite;
};

}  // namespace skirmish
