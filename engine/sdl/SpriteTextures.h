#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace pixora {

// A generated sprite uploaded to one renderer.
struct SpriteTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    int border = 0;             // nine-slice border in texture pixels
    float pixelsPerUnit = 1.0f; // texture pixels per canvas unit
};

// The textures of one renderer's sprites, made from SpriteFactory the first
// time a name is drawn. A name the catalogue does not know is logged once and
// draws as a flat colour.
class SpriteTextures {
public:
    explicit SpriteTextures(SDL_Renderer* renderer) : renderer(renderer) {}
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;
    ~SpriteTextures();

    // The texture for a sprite name, or nullptr.
    const SpriteTexture* Get(std::string_view name);

private:
    SDL_Renderer* renderer;
    // Looked up by the name as given: every image asks every frame.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, SpriteTexture, NameHash, std::equal_to<>> textures;
    std::set<std::string, std::less<>> unknown;
};

} // namespace pixora
