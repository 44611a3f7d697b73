#include "engine/sdl/SdlContext.h"

#include "engine/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <string>

namespace pixora {

SdlContext::SdlContext(bool withVideo) {
    // Batching lets the renderer merge consecutive copies of one texture.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // Fingers arrive as touches; without this SDL would also fake mouse clicks from them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // A windowed game leaves the compositor on (SDL would ask X11 to bypass it).
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (withVideo) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            Log::Error(std::string("The window cannot open: ") + SDL_GetError());
            return;
        }
        video = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string name = driver ? driver : "";
        const bool invisible = name == "offscreen" || name == "dummy";
        display = !invisible || SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    }
    if (TTF_Init() != 0) {
        Log::Error(std::string("Text rendering is not available: ") + TTF_GetError());
        return;
    }
    ttf = true;
    image = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!image) {
        Log::Warning(std::string("PNG support is not available: ") + IMG_GetError());
    }
    ready = true;
}

SdlContext::~SdlContext() {
    if (image) {
        IMG_Quit();
    }
    if (ttf) {
        TTF_Quit();
    }
    if (video) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    SDL_Quit();
}

} // namespace pixora
