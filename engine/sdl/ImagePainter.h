#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/ui/Image.h"

#include <functional>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace pixora {

struct SpriteTexture;

// Draws one image widget into a window-pixel rectangle (x, y top-left, y
// down): a flat colour or a tinted sprite, nine-sliced when the sprite has a
// border, cut by the fill amount horizontally, vertically or radially.
class ImagePainter {
public:
    explicit ImagePainter(SDL_Renderer* renderer) : renderer(renderer) {}
    ~ImagePainter();
    ImagePainter(const ImagePainter&) = delete;
    ImagePainter& operator=(const ImagePainter&) = delete;

    // pixelsPerUnit: window pixels per canvas unit at this object (letterbox
    // scale times the object's world scale), for the size of slice borders.
    // widgetTint: multiplied into the image's colour (a control that is not interactable).
    void Draw(const Image& image, const SpriteTexture* sprite, Rect windowRect, float pixelsPerUnit,
              Color widgetTint = Color::White());

private:
    void DrawSliced(const SpriteTexture& sprite, Rect dst, float pixelsPerUnit);
    // The part [u0,u1] x [v0,v1] of the texture (0..1, v down) stretched over dst.
    void DrawQuad(SDL_Texture* texture, Rect dst, float u0, float v0, float u1, float v1, Color tint);
    void DrawRadial(SDL_Texture* texture, Rect dst, const Image& image, Color tint);
    // The whole texture scaled to width x height pixels, made once: a
    // software renderer blends a copy of that size far faster than it
    // stretches the texture at every draw (a crowd of small sprites). nullptr
    // when no such copy can be made (sizes out of range, no target textures).
    SDL_Texture* Scaled(SDL_Texture* texture, int width, int height);

    struct ScaledKey {
        SDL_Texture* texture;
        int width;
        int height;
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledHash {
        size_t operator()(const ScaledKey& k) const {
            return std::hash<const void*>{}(k.texture) ^ (static_cast<size_t>(k.width) * 73856093u) ^
                   (static_cast<size_t>(k.height) * 19349663u);
        }
    };

    SDL_Renderer* renderer;
    std::unordered_map<ScaledKey, SDL_Texture*, ScaledHash> scaled;
};

} // namespace pixora
