#pragma once

namespace pixora {

// SDL, SDL_ttf and SDL_image brought up for as long as it lives. Text and
// PNG output need no display; the video subsystem is started only for a
// window, so screenshots work anywhere (also under sanitizers, which the
// offscreen video driver's GL libraries upset).
class SdlContext {
public:
    explicit SdlContext(bool withVideo);
    ~SdlContext();
    SdlContext(const SdlContext&) = delete;
    SdlContext& operator=(const SdlContext&) = delete;

    // False with a log line when the asked-for subsystems did not start.
    bool Ready() const { return ready; }
    // Whether windows can be seen: video started on a real display. SDL falls
    // back to its invisible offscreen driver when no display answers; that
    // counts as a display only when SDL_VIDEODRIVER asked for it by name.
    bool HasDisplay() const { return display; }

private:
    bool video = false;
    bool display = false;
    bool ttf = false;
    bool image = false;
    bool ready = false;
};

} // namespace pixora
