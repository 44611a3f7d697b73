/*
 * Draws one image into a rectangle, as a tinted sprite or, without a sprite, as plain colour. Draw
 * chooses the way by fill method: nine slices for a bordered sprite, a cropped quad for linear
 * fills, a triangle fan for radial ones. Whole sprites shown at another size go through a cache of
 * scaled copies. Colour and alpha modulation is state kept on the SDL textures, so each path sets
 * it anew before drawing.
 */
#include "engine/sdl/ImagePainter.h"

#include "engine/sdl/SpriteTextures.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pixora {

namespace {

SDL_Color ToSdl(Color c) {
    return SDL_Color{Color::ToByte(c.r), Color::ToByte(c.g), Color::ToByte(c.b), Color::ToByte(c.a)};
}

SDL_FRect ToFRect(Rect r) {
    return SDL_FRect{r.x, r.y, r.width, r.height};
}

// A point on the border of the square [-1,1]^2 in the direction of angle
// (radians, y down), as the radial fill sweeps it.
SDL_FPoint SquarePoint(float angle) {
    const float dx = std::cos(angle);
    const float dy = std::sin(angle);
    // Dividing by the larger component pushes the point out to the square's edge: 45 degrees gives
    // (1, 1), 90 degrees gives (0, 1).
    const float m = std::max(std::fabs(dx), std::fabs(dy));
    return SDL_FPoint{dx / m, dy / m};
}

} // namespace

void ImagePainter::Draw(const Image& image, const SpriteTexture* sprite, Rect dst, float pixelsPerUnit,
                        Color widgetTint) {
    const Color tint = image.color * widgetTint;
    if (tint.a <= 0.0f || dst.width <= 0 || dst.height <= 0) {
        return;
    }
    if (sprite && image.preserveAspect && sprite->width > 0 && sprite->height > 0) {
        const float aspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
        // The largest size of the sprite's shape that fits, then centred: a 200x100 sprite in a
        // 100x100 rectangle becomes 100x50, moved down by 25.
        const float w = std::min(dst.width, dst.height * aspect);
        const float h = w / aspect;
        dst = Rect{dst.x + (dst.width - w) / 2, dst.y + (dst.height - h) / 2, w, h};
    }
    SDL_Texture* texture = sprite ? sprite->texture : nullptr;
    const float amount = image.FillAmount();
    switch (image.fillMethod) {
    case Image::FillMethod::None:
        if (sprite && sprite->border > 0) {
            // DrawSliced sets no tint itself, so it is set once here for all its slices.
            SDL_SetTextureColorMod(texture, Color::ToByte(tint.r), Color::ToByte(tint.g),
                                   Color::ToByte(tint.b));
            SDL_SetTextureAlphaMod(texture, Color::ToByte(tint.a));
            DrawSliced(*sprite, dst, pixelsPerUnit);
        } else {
            DrawQuad(texture, dst, 0, 0, 1, 1, tint);
        }
        return;
    case Image::FillMethod::Horizontal:
        if (amount <= 0) {
            return;
        }
        // Origin 1 keeps the right-hand part. At amount 0.25 a rectangle 100 wide draws its last
        // 25 pixels from the last quarter of the sprite, so the picture is uncovered rather than
        // squeezed.
        if (image.fillOrigin == 1) {
            DrawQuad(texture, Rect{dst.x + dst.width * (1 - amount), dst.y, dst.width * amount, dst.height},
                     1 - amount, 0, 1, 1, tint);
        } else {
            DrawQuad(texture, Rect{dst.x, dst.y, dst.width * amount, dst.height}, 0, 0, amount, 1, tint);
        }
        return;
    case Image::FillMethod::Vertical:
        if (amount <= 0) {
            return;
        }
        if (image.fillOrigin == 1) { // from the top
            DrawQuad(texture, Rect{dst.x, dst.y, dst.width, dst.height * amount}, 0, 0, 1, amount, tint);
        } else {
            DrawQuad(texture, Rect{dst.x, dst.y + dst.height * (1 - amount), dst.width, dst.height * amount},
                     0, 1 - amount, 1, 1, tint);
        }
        return;
    case Image::FillMethod::Radial360:
        DrawRadial(texture, dst, image, tint);
        return;
    }
}

ImagePainter::~ImagePainter() {
    // Only the scaled copies are owned here, not the sprite textures. The renderer must still
    // exist at this point, as destroying it frees its textures.
    for (auto& [key, texture] : scaled)
        SDL_DestroyTexture(texture);
}

SDL_Texture* ImagePainter::Scaled(SDL_Texture* texture, int width, int height) {
    // Sprites drawn small and often; big pictures and odd sizes draw as they are.
    constexpr int largest = 256;
    constexpr size_t kept = 1024;
    if (width <= 0 || height <= 0 || width > largest || height > largest ||
        !SDL_RenderTargetSupported(renderer))
        return nullptr;
    // The tint is not part of the key: copies are stored untinted and tinted when drawn, so one
    // copy serves every colour.
    const ScaledKey key{texture, width, height};
    if (auto it = scaled.find(key); it != scaled.end())
        return it->second;
    // Zooming makes new sizes: past a bound the copies are made again as needed.
    if (scaled.size() >= kept) {
        // Everything goes at once, so no record of use is needed. A returned copy is valid only
        // until a later call clears the cache; callers draw it at once and do not keep it.
        for (auto& [k, copy] : scaled)
            SDL_DestroyTexture(copy);
        scaled.clear();
    }
    SDL_Texture* copy =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!copy)
        return nullptr;
    // Filling the copy redirects the renderer, so its clip and target are saved and put back
    // afterwards. The draw colour and draw blend mode are not restored; the drawing code here sets
    // them itself where it needs them.
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(renderer);
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, copy);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    // A new target texture has undefined content, so it is first made fully transparent.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &mode);
    // Without blending, the sprite's colour and alpha land in the copy unchanged. Blending would
    // apply the alpha now and again when the copy is drawn, darkening soft edges.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    // Modulation left by an earlier draw would otherwise be baked into the cached copy.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetRenderTarget(renderer, target);
    // Set after the target is back, since the clip applies to the current target.
    SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
    scaled.emplace(key, copy);
    return copy;
}

void ImagePainter::DrawQuad(SDL_Texture* texture, Rect dst, float u0, float v0, float u1, float v1,
                            Color tint) {
    // Plain colour has no picture to crop, so the texture coordinates are ignored.
    if (!texture) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        const SDL_Color c = ToSdl(tint);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        const SDL_FRect r = ToFRect(dst);
        SDL_RenderFillRectF(renderer, &r);
        return;
    }
    int tw = 0;
    int th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    // A whole sprite lands on whole pixels, as the software renderer puts it.
    const bool whole = u0 == 0 && v0 == 0 && u1 == 1 && v1 == 1;
    // Both edges are rounded and the size is their difference, so neighbours that share an edge
    // meet without a gap. An x of 10.4 with width 20.2 spans 10 to 31, which is 21 pixels.
    const SDL_Rect pixels{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)),
                          static_cast<int>(std::lround(dst.XMax())) - static_cast<int>(std::lround(dst.x)),
                          static_cast<int>(std::lround(dst.YMax())) - static_cast<int>(std::lround(dst.y))};
    if (whole && (pixels.w != tw || pixels.h != th)) {
        // Null means the size is not worth caching or the copy could not be made; the sprite is
        // then drawn directly below.
        if (SDL_Texture* copy = Scaled(texture, pixels.w, pixels.h)) {
            SDL_SetTextureColorMod(copy, Color::ToByte(tint.r), Color::ToByte(tint.g), Color::ToByte(tint.b));
            SDL_SetTextureAlphaMod(copy, Color::ToByte(tint.a));
            SDL_RenderCopy(renderer, copy, nullptr, &pixels);
            return;
        }
    }
    SDL_SetTextureColorMod(texture, Color::ToByte(tint.r), Color::ToByte(tint.g), Color::ToByte(tint.b));
    SDL_SetTextureAlphaMod(texture, Color::ToByte(tint.a));
    // Whole-pixel source rectangles are exact for full sprites and close enough for fills.
    const SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                       std::max(1, static_cast<int>(std::lround((u1 - u0) * tw))),
                       std::max(1, static_cast<int>(std::lround((v1 - v0) * th)))};
    // The source is at least one pixel, so a fill of 0.1 on a 4-pixel sprite still has something
    // to show. The destination keeps its fractions, which lets a fill grow smoothly.
    const SDL_FRect r = ToFRect(dst);
    SDL_RenderCopyF(renderer, texture, &src, &r);
}

void ImagePainter::DrawSliced(const SpriteTexture& sprite, Rect dst, float pixelsPerUnit) {
    // Border on screen: the sprite's border in canvas units at this scale, never
    // more than half the rectangle so small buttons still close their corners.
    float b = static_cast<float>(sprite.border) / sprite.pixelsPerUnit * pixelsPerUnit;
    // With a border of 16 on a rectangle 20 high, this gives 10; the middle row then has no height
    // and is skipped below.
    b = std::min({b, dst.width / 2, dst.height / 2});
    const int sb = sprite.border;
    // Four edges on each axis bound three bands. Corners keep their shape, side slices stretch
    // along one axis and the centre along both.
    const float xs[4] = {dst.x, dst.x + b, dst.XMax() - b, dst.XMax()};
    const float ys[4] = {dst.y, dst.y + b, dst.YMax() - b, dst.YMax()};
    const int us[4] = {0, sb, sprite.width - sb, sprite.width};
    const int vs[4] = {0, sb, sprite.height - sb, sprite.height};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const SDL_FRect d{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
            const SDL_Rect s{us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]};
            if (d.w <= 0 || d.h <= 0 || s.w <= 0 || s.h <= 0) {
                continue;
            }
            SDL_RenderCopyF(renderer, sprite.texture, &s, &d);
        }
    }
}

void ImagePainter::DrawRadial(SDL_Texture* texture, Rect dst, const Image& image, Color tint) {
    const float amount = image.FillAmount();
    if (amount <= 0) {
        return;
    }
    constexpr float pi = std::numbers::pi_v<float>;
    // Start directions in window space (y down): bottom, right, top, left.
    const float starts[4] = {pi / 2, 0, -pi / 2, pi};
    // The clamp keeps an origin outside 0 to 3 from reading past the table.
    const float start = starts[std::clamp(image.fillOrigin, 0, 3)];
    // Clockwise on screen is a growing angle when y points down.
    const float sweep = 2 * pi * amount * (image.fillClockwise ? 1.0f : -1.0f);
    const float end = start + sweep;

    // The rim is the start, at most five corners and the end; kept on the stack
    // because a fill that animates is drawn every frame.
    constexpr size_t maxRim = 7;
    std::array<SDL_FPoint, maxRim> rim{};
    size_t rimCount = 0;
    rim[rimCount++] = SquarePoint(start);
    // Corners of the square sit at odd multiples of 45 degrees; add those the sweep passes.
    const float quarter = pi / 2;
    const float step = image.fillClockwise ? quarter : -quarter;
    // Finds the first corner past the start. From 90 degrees, floor(0.5) leads to 135 clockwise
    // and ceil(0.5) leads to 45 the other way.
    float corner = image.fillClockwise ? std::floor((start - pi / 4) / quarter) * quarter + pi / 4 + quarter
                                       : std::ceil((start - pi / 4) / quarter) * quarter + pi / 4 - quarter;
    // A clockwise half fill from 90 degrees ends at 270 and passes 135 and 225; a full one passes
    // four corners. The limit of five keeps the rim within its array.
    for (int i = 0; i < 5; ++i, corner += step) {
        const bool before = image.fillClockwise ? corner < end : corner > end;
        if (!before) {
            break;
        }
        rim[rimCount++] = SquarePoint(corner);
    }
    // On a full sweep this falls on the start point again, which closes the fan.
    rim[rimCount++] = SquarePoint(end);

    const SDL_Color c = ToSdl(tint);
    if (texture) {
        // The tint travels in the vertex colours here, so modulation left by earlier draws is set
        // back to neutral.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    auto vertex = [&](SDL_FPoint n) {
        // The same fraction places the vertex and picks its texel, so the sweep uncovers the
        // sprite without distorting it.
        const float u = (n.x + 1) / 2;
        const float v = (n.y + 1) / 2;
        return SDL_Vertex{SDL_FPoint{dst.x + u * dst.width, dst.y + v * dst.height}, c, SDL_FPoint{u, v}};
    };
    // A fan around the centre: one triangle per pair of neighbouring rim points.
    std::array<SDL_Vertex, maxRim + 1> vertices{};
    vertices[0] = vertex(SDL_FPoint{0, 0});
    for (size_t i = 0; i < rimCount; ++i) {
        vertices[i + 1] = vertex(rim[i]);
    }
    const size_t vertexCount = rimCount + 1;
    std::array<int, 3 * (maxRim - 1)> indices{};
    size_t indexCount = 0;
    // A rim of n points gives n - 1 triangles: the half fill has 4 points, so 3 triangles and 9
    // indices.
    for (size_t i = 1; i + 1 < vertexCount; ++i) {
        indices[indexCount++] = 0;
        indices[indexCount++] = static_cast<int>(i);
        indices[indexCount++] = static_cast<int>(i + 1);
    }
    // Matters when there is no texture, as SDL then blends geometry by the draw mode; a texture
    // brings its own.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertexCount), indices.data(),
                       static_cast<int>(indexCount));
}

} // namespace pixora
