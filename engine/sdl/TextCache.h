#pragma once

#include "engine/math/Color.h"
#include "engine/sdl/FontLibrary.h"
#include "engine/ui/TextMetrics.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace pixora {

enum class TextLineAlign { Left, Center, Right };

// A rendered text block: white glyphs on transparency, tinted when drawn;
// or, when `coloured`, already in the text's colour with colour glyphs
// (emoji) in their own, given only the text's alpha when drawn.
struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    bool coloured = false;
};

// Renders UTF-8 text to textures and keeps them while they are used, so a
// label that does not change costs one texture copy per frame. Texts that
// change every frame (timers) replace their entries; entries unused for a few
// seconds are dropped at the end of a frame.
class TextCache : public TextMetrics {
public:
    static constexpr int64_t keepFrames = 180;
    static constexpr size_t maxEntries = 2048;

    TextCache(SDL_Renderer* renderer, FontLibrary& fonts);
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    ~TextCache();

    // The text rendered at pixelSize, wrapped at wrapWidth pixels (0: only at
    // line breaks), lines aligned as given. A text with characters from
    // fallback fonts comes in `color` (see TextTexture). Null texture for
    // empty text or when the font is missing.
    TextTexture Get(std::string_view text, int pixelSize, bool bold, int wrapWidth, TextLineAlign align,
                    Color color = Color::White());
    // Width in pixels of one line of text at that size (0 without a font).
    int MeasureWidth(std::string_view text, int pixelSize, bool bold);
    // Height of one line at that size.
    int LineSkip(int pixelSize, bool bold);
    float Width(std::string_view text, int pixelSize, bool bold) override {
        return static_cast<float>(MeasureWidth(text, pixelSize, bold));
    }
    float LineHeight(int pixelSize, bool bold) override;
    void EndFrame();
    size_t Size() const { return entries.size(); }

private:
    struct Entry {
        TextTexture text;
        int64_t lastUsed = 0;
    };

    SDL_Renderer* renderer;
    FontLibrary& fonts;
    std::unordered_map<std::string, Entry> entries;
    std::string key; // scratch for lookups and for terminating texts handed to SDL_ttf
    int64_t frame = 0;
};

} // namespace pixora
