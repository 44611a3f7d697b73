#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/sdl/TreeRenderer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Renderer;

namespace pixora {

class GameObject;

// A frame rendered by SDL's software renderer into a memory surface: the
// screenshot path, which needs no display and no GPU. The surface is the
// canvas at `scale` pixels per unit, so a screenshot is the phone layout
// exactly, without letterbox bars.
class SoftwareFrame {
public:
    explicit SoftwareFrame(float scale = 1.0f);
    ~SoftwareFrame();
    SoftwareFrame(const SoftwareFrame&) = delete;
    SoftwareFrame& operator=(const SoftwareFrame&) = delete;

    bool Valid() const { return renderer != nullptr; }
    int Width() const { return width; }
    int Height() const { return height; }

    // Draws root's subtree; time drives the caret blink.
    void Render(GameObject& root, double time = 0.0);
    // What Render would draw, as a hash (see TreeRenderer::Signature).
    uint64_t Signature(GameObject& root, double time = 0.0);
    // Writes the last rendered frame; false with a reason.
    bool SavePng(const std::filesystem::path& file, std::string& error) const;
    // The colour at a canvas point (y up) of the last frame.
    Color PixelAt(Vector2 canvasPoint) const;
    const TreeRenderer::Stats& LastStats() const { return tree->LastStats(); }
    // The font's measures, as this frame draws texts.
    TextMetrics& Metrics() { return tree->Texts(); }

private:
    float scale;
    int width = 0;
    int height = 0;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<TreeRenderer> tree;
};

} // namespace pixora
