/*
 * Makes the texture for a sprite name on its first request and answers from a map afterwards. A
 * name that yields no texture goes into a second set, so neither the attempt nor the warning is
 * repeated. Textures live until the destructor, which has to run while the renderer still exists.
 */
#include "engine/sdl/SpriteTextures.h"

#include "engine/Log.h"
#include "engine/sdl/SpriteFactory.h"

#include <SDL2/SDL.h>

namespace pixora {

SpriteTextures::~SpriteTextures() {
    for (auto& [name, sprite] : textures) {
        SDL_DestroyTexture(sprite.texture);
    }
}

const SpriteTexture* SpriteTextures::Get(std::string_view name) {
    if (const auto it = textures.find(name); it != textures.end()) {
        return &it->second;
    }
    if (unknown.contains(name)) {
        return nullptr;
    }
    std::optional<GeneratedSprite> sprite = SpriteFactory::Make(name);
    SDL_Texture* texture = nullptr;
    if (sprite) {
        const SpriteCanvas& canvas = sprite->canvas;
        // The surface borrows the canvas bytes instead of copying them, so sprite must outlive it.
        // A row is width * 4 bytes: 256 for 64 pixels.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(canvas.Bytes().data()),
                                                                  canvas.Width(), canvas.Height(), 32,
                                                                  canvas.Width() * 4, SDL_PIXELFORMAT_RGBA32);
        if (surface) {
            texture = SDL_CreateTextureFromSurface(renderer, surface);
            SDL_FreeSurface(surface);
        }
    }
    if (!texture) {
        Log::Warning("Sprite not found: \"" + std::string(name) + "\"; drawing a flat colour");
        unknown.emplace(name);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SpriteTexture entry{texture, sprite->canvas.Width(), sprite->canvas.Height(), sprite->border,
                        GeneratedSprite::pixelsPerUnit};
    // Map nodes stay put on a rehash, so pointers handed out earlier survive later insertions.
    return &textures.emplace(std::string(name), entry).first->second;
}

} // namespace pixora
