/*
 * Places a text widget's rendered block inside a pixel rectangle and works out where its caret
 * belongs. Draw converts the font size to pixels, has Fitted decide the size, wording and
 * wrapping, fetches the texture from the shared TextCache, then positions and tints it. CaretRect
 * uses the same alignment helpers but only measures, so it draws nothing.
 */
#include "engine/sdl/TextPainter.h"

#include "engine/sdl/TextCache.h"

#include <SDL2/SDL.h>

#include <cmath>

namespace pixora {

namespace {

struct Placement {
    TextLineAlign line;
    int column; // 0 left, 1 centre, 2 right
    int row;    // 0 upper, 1 middle, 2 lower
};

// Relies on the alignments being numbered row by row, three to a row: index 5 gives column 2 and
// row 1, the right end of the middle row.
Placement PlacementOf(Text::Alignment a) {
    const int index = static_cast<int>(a);
    const int column = index % 3;
    const TextLineAlign line = column == 0   ? TextLineAlign::Left
                               : column == 1 ? TextLineAlign::Center
                                             : TextLineAlign::Right;
    return {line, column, index / 3};
}

// With room 100 and used 40, the slots give 0, 30 and 60. Content larger than the room gives a
// negative offset in slots 1 and 2.
float Offset(int slot, float room, float used) {
    return slot == 0 ? 0 : slot == 1 ? (room - used) / 2 : room - used;
}

int PixelSize(const Text& text, float pixelsPerUnit) {
    return static_cast<int>(std::lround(static_cast<float>(text.fontSize) * pixelsPerUnit));
}

} // namespace

// The reference holds only until the next call, which may overwrite unfitted or clear the table.
const TextFit& TextPainter::Fitted(const Text& text, int pixelSize, const Rect& dst) {
    if (!text.fit) {
        // Drawn as it stands; its size is not needed.
        unfitted = TextFit{pixelSize, text.text, text.wrap};
        return unfitted;
    }
    key.clear();
    key.append(text.text).push_back('\0');
    key.append(std::to_string(pixelSize)).push_back(text.bold ? 'b' : 'r');
    // Only the box's whole-pixel size counts, not its position, so a moving text keeps its fit. A
    // text property that comes to affect fitting must join this key.
    key.append(std::to_string(static_cast<int>(std::floor(dst.width)))).push_back('x');
    key.append(std::to_string(static_cast<int>(std::floor(dst.height)))).push_back(text.wrap ? 'w' : 'n');
    if (auto it = fits.find(key); it != fits.end())
        return it->second;
    // Texts that change every frame (timers) would fill the table: it starts
    // over now and then, which costs one measuring of each shown text.
    if (fits.size() >= maxFits)
        fits.clear();
    return fits
        .emplace(key, TextFit::Fit(text, pixelSize, std::floor(dst.width), std::floor(dst.height), cache))
        .first->second;
}

void TextPainter::Draw(const Text& text, Rect dst, float pixelsPerUnit) {
    const int pixelSize = PixelSize(text, pixelsPerUnit);
    if (text.text.empty() || text.color.a <= 0.0f || pixelSize < 2) {
        return;
    }
    const Placement place = PlacementOf(text.alignment);
    const TextFit& fit = Fitted(text, pixelSize, dst);
    // Zero would mean no wrapping at all, so a box narrower than one pixel still wraps at 1.
    const int wrapWidth = fit.wrap ? std::max(1, static_cast<int>(std::floor(dst.width))) : 0;
    const TextTexture rendered =
        cache.Get(fit.shown, fit.pixelSize, text.bold, wrapWidth, place.line, text.color);
    if (!rendered.texture) {
        return;
    }
    const float w = static_cast<float>(rendered.width);
    const float h = static_cast<float>(rendered.height);
    // Whole pixels keep glyph edges crisp.
    const SDL_FRect r{std::round(dst.x + Offset(place.column, dst.width, w)),
                      std::round(dst.y + Offset(place.row, dst.height, h)), w, h};
    // Widgets with equal text can share one texture, so colour and alpha are set before each copy.
    // White leaves coloured glyphs unchanged.
    const Color tint = rendered.coloured ? Color::White() : text.color;
    SDL_SetTextureColorMod(rendered.texture, Color::ToByte(tint.r), Color::ToByte(tint.g),
                           Color::ToByte(tint.b));
    SDL_SetTextureAlphaMod(rendered.texture, Color::ToByte(text.color.a));
    SDL_RenderCopyF(renderer, rendered.texture, nullptr, &r);
}

Rect TextPainter::CaretRect(const Text& text, Rect dst, float pixelsPerUnit, size_t bytes) {
    const int pixelSize = std::max(2, PixelSize(text, pixelsPerUnit));
    const Placement place = PlacementOf(text.alignment);
    const std::string_view all = text.text;
    const float full = static_cast<float>(cache.MeasureWidth(all, pixelSize, text.bold));
    // A count past the end is clamped, placing the caret after the last character.
    const float before = static_cast<float>(
        cache.MeasureWidth(all.substr(0, std::min(bytes, all.size())), pixelSize, text.bold));
    const float lineHeight = static_cast<float>(cache.LineHeight(pixelSize, text.bold));
    // The whole text is aligned first, then the caret advances within it: room 200, full 80 and
    // before 30 put it 60 + 30 = 90 from the left edge. Empty text leaves it at the alignment
    // point.
    const float x = dst.x + Offset(place.column, dst.width, full) + before;
    const float y = dst.y + Offset(place.row, dst.height, lineHeight);
    return Rect{std::round(x), std::round(y), std::max(1.0f, std::round(pixelsPerUnit * 2)), lineHeight};
}

} // namespace pixora
