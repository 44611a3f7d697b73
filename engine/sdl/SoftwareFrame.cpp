/*
 * Builds a chain of surface, software renderer and tree renderer once, in the constructor. A
 * failed step logs and leaves the later links null, so the methods below test the link they need
 * and otherwise do nothing or return zero, a clear colour or an error. Rendering, hashing and
 * reading back build the same letterbox from the canvas and pixel size, so they agree on where
 * things lie.
 */
#include "engine/sdl/SoftwareFrame.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>

namespace pixora {

namespace {

Rect CanvasRect() {
    return Rect{0, 0, Engine::canvasWidth, Engine::canvasHeight};
}

} // namespace

SoftwareFrame::SoftwareFrame(float scale) : scale(scale) {
    width = static_cast<int>(std::lround(Engine::canvasWidth * scale));
    height = static_cast<int>(std::lround(Engine::canvasHeight * scale));
    // RGBA32 fixes the byte order in memory, red first on either endianness, which PixelAt relies
    // on.
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Error(std::string("No surface for a software frame: ") + SDL_GetError());
        return;
    }
    renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        Log::Error(std::string("No software renderer: ") + SDL_GetError());
        return;
    }
    tree = std::make_unique<TreeRenderer>(renderer);
}

SoftwareFrame::~SoftwareFrame() {
    // Teardown runs against construction: the tree uses the renderer, and the renderer draws into
    // the surface.
    tree.reset();
    if (renderer) {
        SDL_DestroyRenderer(renderer);
    }
    if (surface) {
        SDL_FreeSurface(surface);
    }
}

void SoftwareFrame::Render(GameObject& root, double time) {
    if (!tree) {
        return;
    }
    tree->Render(root, Letterbox(CanvasRect(), width, height), time);
    SDL_RenderPresent(renderer);
}

uint64_t SoftwareFrame::Signature(GameObject& root, double time) {
    return tree ? tree->Signature(root, Letterbox(CanvasRect(), width, height), time) : 0;
}

bool SoftwareFrame::SavePng(const std::filesystem::path& file, std::string& error) const {
    if (!surface || !renderer) {
        error = "no software renderer";
        return false;
    }
    if (IMG_SavePNG(surface, file.string().c_str()) != 0) {
        error = IMG_GetError();
        return false;
    }
    return true;
}

Color SoftwareFrame::PixelAt(Vector2 p) const {
    if (!surface) {
        return Color::Clear();
    }
    const Vector2 px = Letterbox(CanvasRect(), width, height).ToWindow(p);
    // Floor rather than a bare cast: -0.4 would truncate to 0 and count as the first column, while
    // floor gives -1 and is rejected below.
    const int x = static_cast<int>(std::floor(px.x));
    const int y = static_cast<int>(std::floor(px.y));
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return Color::Clear();
    }
    const auto* row =
        static_cast<const uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
    const uint8_t* pixel = row + static_cast<ptrdiff_t>(x) * 4;
    return Color::FromRgba8(pixel[0], pixel[1], pixel[2], pixel[3]);
}

} // namespace pixora
