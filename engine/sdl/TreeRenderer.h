#pragma once

#include "engine/math/Affine2D.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/sdl/ImagePainter.h"
#include "engine/sdl/Letterbox.h"
#include "engine/sdl/SpriteTextures.h"
#include "engine/sdl/TextCache.h"
#include "engine/sdl/TextPainter.h"

#include <cstdint>

struct SDL_Renderer;

namespace pixora {

class GameObject;
class Image;
class InputField;
class Text;

// Draws an object tree into an SDL renderer's target, letterboxed. Inactive
// subtrees are skipped; a mask clips its descendants (scissor) and nothing
// outside the clip is drawn; under a grid layout only the cells inside the
// clip are visited, so a grid of a million cells costs about a screenful.
// An input field clips its content too, and while focused slides a one-line
// text that is longer than the field so the caret stays in sight.
class TreeRenderer {
public:
    // Counters of the last Render, for tests and benchmarks.
    struct Stats {
        int64_t visited = 0; // objects looked at
        int64_t drawn = 0;   // graphics drawn
    };

    static constexpr Color barColor{0.06f, 0.07f, 0.09f, 1.0f};
    static constexpr Color canvasColor{0.16f, 0.18f, 0.22f, 1.0f};

    explicit TreeRenderer(SDL_Renderer* renderer);
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    // Clears the target and draws root's subtree (root may be any object; its
    // ancestors' masks do not apply). time (seconds) drives the caret blink.
    void Render(GameObject& root, const Letterbox& letterbox, double time = 0.0);
    // A hash of everything Render would draw (what, where, how, clipped how),
    // found by the same walk without touching a pixel: two equal signatures
    // mean the frame would look the same, so a window can skip drawing it.
    uint64_t Signature(GameObject& root, const Letterbox& letterbox, double time = 0.0);
    const Stats& LastStats() const { return stats; }
    TextCache& Texts() { return texts; }

private:
    void Visit(GameObject& node, const Affine2D& parentWorld, Rect clip);
    void VisitChildren(GameObject& node, const Affine2D& world, Rect clip);
    void DrawGraphics(GameObject& node, const Rect& world, float objectScale, const Rect& clip);
    void DrawCaret(const InputField& field, const Rect& clip);
    // The caret of a field's one-line label in window pixels before any
    // sliding, and the label's own rectangle; false when there is no label.
    bool CaretPlacement(const InputField& field, Rect& caret, Rect& label);
    // How far a focused field's label slides left (window pixels) to show its caret.
    float FieldScroll(const InputField& field);
    void UseClip(const Rect& worldClip);
    void Walk(GameObject& root, const Letterbox& letterbox, double time);
    void Mix(const void* data, size_t size);
    template <class T> void Mix(const T& value) { Mix(&value, sizeof value); }
    void MixRect(const Rect& r);
    void MixImage(const Image& image, const Rect& dst, float pixelsPerUnit, Color tint);
    void MixText(const Text& text, const Rect& dst, float pixelsPerUnit);

    SDL_Renderer* renderer;
    FontLibrary fonts;
    TextCache texts;
    SpriteTextures sprites;
    ImagePainter images;
    TextPainter textPainter;
    const Letterbox* box = nullptr;
    Rect activeClip{-1, -1, -1, -1};
    bool caretVisible = true;
    // The label of the field being drawn and how far it slides.
    const Text* slidLabel = nullptr;
    float slide = 0.0f;
    Stats stats;
    // Set while Signature walks: graphics are hashed into signature, not drawn.
    bool signing = false;
    uint64_t signature = 0;
};

} // namespace pixora
