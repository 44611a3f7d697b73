/*
 * Walks an object tree depth first, a node's own graphics before its children, and either paints
 * it or folds the same facts into a hash. Render and Signature share Walk, and the signing flag
 * decides at the point of drawing which of the two happens, so culling, clipping and scrolling
 * agree between them. Matrices and clips stay in world units until the letterbox converts them to
 * window pixels. The letterbox pointer, current clip and label slide are members valid only during
 * a walk, so the drawing helpers depend on being called from inside one.
 */
#include "engine/sdl/TreeRenderer.h"

#include "engine/GameObject.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace pixora {

namespace {

Rect Transformed(const Affine2D& m, const Rect& local) {
    // Sorting the two mapped corners keeps the size positive under a mirroring scale. Two corners
    // bound the result only while the matrix has no rotation or skew.
    const Vector2 a = m.Apply(local.Min());
    const Vector2 b = m.Apply(local.Max());
    return Rect::FromMinMax({std::min(a.x, b.x), std::min(a.y, b.y)},
                            {std::max(a.x, b.x), std::max(a.y, b.y)});
}

bool HasArea(const Rect& r) {
    return r.width > 0 && r.height > 0;
}

void SetDrawColor(SDL_Renderer* renderer, Color c) {
    SDL_SetRenderDrawColor(renderer, Color::ToByte(c.r), Color::ToByte(c.g), Color::ToByte(c.b),
                           Color::ToByte(c.a));
}

// Byte offset of the code point that follows `count` code points of s.
size_t CodePointOffset(std::string_view s, size_t count) {
    // Bytes of the form 10xxxxxx continue a code point. For "aéb" and a count of 2, i goes to 1,
    // then over both bytes of é to 3. A count past the end gives s.size().
    size_t i = 0;
    while (i < s.size() && count > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
            ++i;
        }
        --count;
    }
    return i;
}

// How far a one-line label slides left so the caret rectangle stays inside it.
float SlideToShow(const Rect& caret, const Rect& label) {
    // A caret ending at 130 in a label ending at 100 gives 30. One that starts left of the label
    // gives a negative slide, which moves the text right.
    if (caret.XMax() > label.XMax()) {
        return caret.XMax() - label.XMax();
    }
    return caret.x < label.x ? caret.x - label.x : 0.0f;
}

size_t CodePointCount(std::string_view s) {
    return static_cast<size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

// The painters keep references to earlier members, so the declaration order in the class matters:
// fonts before texts, texts before textPainter.
TreeRenderer::TreeRenderer(SDL_Renderer* renderer)
    : renderer(renderer), texts(renderer, fonts), sprites(renderer), images(renderer),
      textPainter(renderer, texts) {}

void TreeRenderer::Render(GameObject& root, const Letterbox& letterbox, double time) {
    // A clip left on the renderer would cut off the canvas fill below.
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SetDrawColor(renderer, barColor);
    SDL_RenderClear(renderer);
    const Rect viewport = letterbox.Viewport();
    const SDL_FRect canvasPixels{viewport.x, viewport.y, viewport.width, viewport.height};
    SetDrawColor(renderer, canvasColor);
    SDL_RenderFillRectF(renderer, &canvasPixels);
    Walk(root, letterbox, time);
    SDL_RenderSetClipRect(renderer, nullptr);
    // Evicting only after the walk keeps every texture handed out in this frame alive until it has
    // been drawn. Signature skips this step, so hashing does not age the cache.
    texts.EndFrame();
}

uint64_t TreeRenderer::Signature(GameObject& root, const Letterbox& letterbox, double time) {
    signing = true;
    signature = 14695981039346656037ull; // FNV-1a
    // The viewport places the bars and the canvas, which the walk itself does not hash.
    MixRect(letterbox.Viewport());
    Walk(root, letterbox, time);
    signing = false;
    return signature;
}

void TreeRenderer::Walk(GameObject& root, const Letterbox& letterbox, double time) {
    stats = {};
    box = &letterbox;
    // Shown in the first half of each second: visible at 2.3, hidden at 2.7.
    caretVisible = std::fmod(time, 1.0) < 0.5;
    // A negative size matches no clip worth drawing in, so the first UseClip of a walk takes
    // effect even if it equals the last clip of the walk before.
    activeClip = Rect{-1, -1, -1, -1};
    if (root.ActiveInHierarchy() && !root.IsDestroyed()) {
        // A scene root has no parent and its local matrix is its world matrix; a
        // subtree drawn on its own composes on its parent's.
        const GameObject* parent = root.Parent();
        Visit(root, parent ? parent->Transform().WorldMatrix() : Affine2D::Identity(), letterbox.Canvas());
    }
    box = nullptr;
}

void TreeRenderer::Mix(const void* data, size_t size) {
    // Raw bytes are hashed in order, so types passed to Mix should have no padding, whose contents
    // could differ between equal values.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        signature = (signature ^ bytes[i]) * 1099511628211ull;
}

void TreeRenderer::MixRect(const Rect& r) {
    Mix(r.x);
    Mix(r.y);
    Mix(r.width);
    Mix(r.height);
}

void TreeRenderer::Visit(GameObject& node, const Affine2D& parentWorld, Rect clip) {
    ++stats.visited;
    const Affine2D world = parentWorld * node.Transform().LocalMatrix();
    const Rect worldRect = Transformed(world, node.Transform().LocalRect());
    // The smaller axis scale stands for the whole object: 2 by 1.5 gives 1.5. The absolute values
    // keep mirrored objects positive.
    const float objectScale = std::min(std::fabs(world.a), std::fabs(world.d));

    const Mask* mask = node.GetComponent<Mask>();
    // The mask's own graphics use the incoming clip, and only descendants get the narrowed one. As
    // clip is a by-value parameter, siblings are unaffected.
    if (mask && mask->Enabled()) {
        if (mask->showMaskGraphic) {
            DrawGraphics(node, worldRect, objectScale, clip);
        }
        clip = Rect::Intersect(clip, worldRect);
    } else {
        DrawGraphics(node, worldRect, objectScale, clip);
    }
    const InputField* field = node.GetComponent<InputField>();
    const bool isField = field && field->Enabled();
    // The slide is set before the children are visited, since the label is drawn among them, and
    // reset afterwards so that it cannot move another field's text.
    if (isField) {
        clip = Rect::Intersect(clip, worldRect);
        slidLabel = field->textComponent.Get();
        slide = FieldScroll(*field);
    }
    if (HasArea(clip)) {
        VisitChildren(node, world, clip);
    }
    if (isField) {
        slidLabel = nullptr;
        slide = 0.0f;
    }
}

void TreeRenderer::VisitChildren(GameObject& node, const Affine2D& world, Rect clip) {
    node.EnsureLayout();
    const std::span<GameObject* const> children = node.BuiltChildren();
    if (children.empty()) {
        return;
    }
    const GridLayoutGroup* grid = node.GetComponent<GridLayoutGroup>();
    // Cells sit at their sibling index (or at the virtual cell given to them),
    // so the visible block of the grid names the children to visit. When lazy
    // children are not built yet the indexes of built children shift; then
    // every child is visited (rare, and small).
    if (grid && grid->Enabled() && (grid->VirtualCells() || children.size() == node.ChildCount())) {
        // One cell of margin each side keeps decorations that overhang a cell.
        Rect local = Transformed(world.Inverse(), clip);
        const Vector2 cell = grid->CellSize() + grid->Spacing();
        // With a cell step of 110, a visible span from 0 that is 400 wide becomes one from -110
        // that is 620 wide.
        local = Rect{local.x - cell.x, local.y - cell.y, local.width + 2 * cell.x, local.height + 2 * cell.y};
        const GridLayoutGroup::CellBlock block = grid->CellRange(local);
        if (block.Empty()) {
            return;
        }
        const auto columns = static_cast<size_t>(std::max(1, grid->ColumnCount()));
        for (int row = block.firstRow; row <= block.lastRow; ++row) {
            for (int column = block.firstColumn; column <= block.lastColumn; ++column) {
                // Cells are numbered row by row: row 2, column 3 of 5 columns is index 13. The
                // last row may be short, hence the bound check.
                const size_t index = static_cast<size_t>(row) * columns + static_cast<size_t>(column);
                if (index >= grid->CellCount()) {
                    break;
                }
                GameObject* child = grid->ChildAt(index);
                if (child && child->ActiveInHierarchy()) {
                    Visit(*child, world, clip);
                }
            }
        }
        return;
    }
    for (GameObject* child : children) {
        if (child->ActiveInHierarchy()) {
            Visit(*child, world, clip);
        }
    }
}

void TreeRenderer::DrawGraphics(GameObject& node, const Rect& worldRect, float objectScale,
                                const Rect& clip) {
    if (!HasArea(Rect::Intersect(worldRect, clip))) {
        return;
    }
    const float pixelsPerUnit = box->Scale() * objectScale;
    // A control that is not interactable dims its own graphic, so it looks as inert as it is.
    const Selectable* control = node.GetComponent<Selectable>();
    const Color widgetTint = control ? control->Tint() : Color::White();
    // Component order is paint order, so later graphics cover earlier ones. Each branch sets the
    // clip itself, which leaves it untouched for a node without graphics.
    for (Component* component : node.Components()) {
        if (component->IsDestroyed() || !component->Enabled()) {
            continue;
        }
        if (const auto* image = dynamic_cast<const Image*>(component)) {
            UseClip(clip);
            ++stats.drawn;
            if (signing) {
                MixImage(*image, box->ToWindow(worldRect), pixelsPerUnit, widgetTint);
                continue;
            }
            const SpriteTexture* sprite = image->sprite.empty() ? nullptr : sprites.Get(image->sprite);
            images.Draw(*image, sprite, box->ToWindow(worldRect), pixelsPerUnit, widgetTint);
        } else if (const auto* text = dynamic_cast<const Text*>(component)) {
            UseClip(clip);
            Rect dst = box->ToWindow(worldRect);
            // Only the label of the field being visited is shifted, and before hashing too, so
            // scrolling changes the signature.
            if (text == slidLabel) {
                dst.x -= slide;
            }
            ++stats.drawn;
            if (signing) {
                MixText(*text, dst, pixelsPerUnit);
                continue;
            }
            textPainter.Draw(*text, dst, pixelsPerUnit);
        } else if (const auto* field = dynamic_cast<const InputField*>(component)) {
            // A hidden caret adds nothing to the hash, so the blink alone changes the signature of
            // a focused field.
            if (caretVisible && field->IsFocused()) {
                DrawCaret(*field, clip);
            }
        }
    }
}

bool TreeRenderer::CaretPlacement(const InputField& field, Rect& caret, Rect& label) {
    const Text* text = field.textComponent.Get();
    if (!text) {
        return false;
    }
    const GameObject& labelObject = text->Object();
    // The caret is placed before the walk reaches the label, so the matrix comes from the label's
    // own transform.
    const Affine2D labelWorld = labelObject.Transform().WorldMatrix();
    label = box->ToWindow(Transformed(labelWorld, labelObject.Transform().LocalRect()));
    const float pixelsPerUnit = box->Scale() * std::min(std::fabs(labelWorld.a), std::fabs(labelWorld.d));
    // The label may show one mask character per code point: place the caret by code points.
    const size_t before = CodePointCount(std::string_view(field.GetText()).substr(0, field.CaretPosition()));
    // For the value "né" with the caret at byte 3, before is 2, which is byte 2 of a label showing
    // "**". The caret position must not exceed the value's length, or substr throws.
    const size_t bytes = CodePointOffset(text->text, before);
    caret = textPainter.CaretRect(*text, label, pixelsPerUnit, bytes);
    return true;
}

float TreeRenderer::FieldScroll(const InputField& field) {
    const Text* text = field.textComponent.Get();
    Rect caret;
    Rect label;
    // An unfocused field shows the start of its text; a wrapping label grows downwards instead.
    if (!text || text->wrap || !field.IsFocused() || !CaretPlacement(field, caret, label)) {
        return 0.0f;
    }
    return SlideToShow(caret, label);
}

void TreeRenderer::DrawCaret(const InputField& field, const Rect& clip) {
    Rect caret;
    Rect label;
    // Success also guarantees that the label exists, which the dereferences below rely on.
    if (!CaretPlacement(field, caret, label)) {
        return;
    }
    // Drawn only while focused: the same slide as FieldScroll, from the placement at hand.
    if (!field.textComponent.Get()->wrap) {
        caret.x -= SlideToShow(caret, label);
    }
    UseClip(clip);
    if (signing) {
        MixRect(caret);
        return;
    }
    // Render turned blending off for its background fills, and a translucent text colour needs it
    // back on.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SetDrawColor(renderer, field.textComponent.Get()->color);
    const SDL_FRect r{caret.x, caret.y, caret.width, caret.height};
    SDL_RenderFillRectF(renderer, &r);
}

void TreeRenderer::UseClip(const Rect& worldClip) {
    if (worldClip == activeClip) {
        return;
    }
    activeClip = worldClip;
    if (signing) {
        MixRect(worldClip);
        return;
    }
    const Rect px = box->ToWindow(worldClip);
    // Edges are rounded rather than the size, so clips that touch share a pixel edge. From 10.4
    // with width 5.3 the edges are 10 and 16, six pixels wide.
    const int x0 = static_cast<int>(std::floor(px.x + 0.5f));
    const int y0 = static_cast<int>(std::floor(px.y + 0.5f));
    const int x1 = static_cast<int>(std::floor(px.XMax() + 0.5f));
    const int y1 = static_cast<int>(std::floor(px.YMax() + 0.5f));
    const SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    SDL_RenderSetClipRect(renderer, &r);
}

void TreeRenderer::MixImage(const Image& image, const Rect& dst, float pixelsPerUnit, Color tint) {
    // Passing the pointer alone picks the template overload, which hashes the address and not the
    // object. Signatures are therefore comparable only within one run. A new property that alters
    // how an image looks must be mixed in here, or its change goes unnoticed.
    const void* which = &image;
    Mix(which);
    Mix(image.sprite.data(), image.sprite.size());
    Mix(image.color);
    Mix(tint);
    Mix(image.FillAmount());
    Mix(image.fillMethod);
    Mix(image.fillOrigin);
    Mix(image.fillClockwise);
    Mix(image.preserveAspect);
    MixRect(dst);
    Mix(pixelsPerUnit);
}

void TreeRenderer::MixText(const Text& text, const Rect& dst, float pixelsPerUnit) {
    const void* which = &text;
    Mix(which);
    Mix(text.text.data(), text.text.size());
    Mix(text.color);
    Mix(text.fontSize);
    Mix(text.alignment);
    Mix(text.wrap);
    Mix(text.bold);
    MixRect(dst);
    Mix(pixelsPerUnit);
}

} // namespace pixora
