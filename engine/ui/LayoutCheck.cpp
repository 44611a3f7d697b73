#include "engine/ui/LayoutCheck.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextFit.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/TreeOrder.h"

#include <cmath>
#include <sstream>

namespace pixora {
namespace {

// Less than this (in canvas units, each way) is a touching edge, not an overlap.
constexpr float slack = 1.0f;
// Sample points per side when looking for what covers a control.
constexpr int samples = 5;

struct Control {
    GameObject* object = nullptr;
    Rect rect;                      // clipped by the masks above it
    GameObject* scroller = nullptr; // the scroll view whose content holds it
};

struct Walk {
    std::vector<Control> controls;
    std::vector<std::pair<const Text*, Rect>> texts;
};

bool Contains(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.XMax() <= outer.XMax() + slack &&
           inner.YMax() <= outer.YMax() + slack;
}

bool Empty(const Rect& r) {
    return r.width <= slack || r.height <= slack;
}

bool Within(const GameObject* node, const GameObject* ancestor) {
    for (const GameObject* at = node; at; at = at->Parent())
        if (at == ancestor)
            return true;
    return false;
}

std::string Describe(const Rect& r) {
    std::ostringstream out;
    out << "(" << std::lround(r.x) << "," << std::lround(r.y) << " " << std::lround(r.width) << "x"
        << std::lround(r.height) << ")";
    return out.str();
}

void Visit(GameObject& node, Rect clip, GameObject* scroller, Walk& walk) {
    if (!node.ActiveInHierarchy())
        return;
    const Rect rect = node.Transform().WorldRect();
    const Rect shown = Rect::Intersect(rect, clip);
    auto* selectable = node.GetComponent<Selectable>();
    if (selectable && selectable->IsInteractable() && !Empty(shown))
        walk.controls.push_back({&node, shown, scroller});
    auto* text = node.GetComponent<Text>();
    // The text an input field edits slides inside the field instead.
    const InputField* field = node.Parent() ? node.Parent()->GetComponent<InputField>() : nullptr;
    const bool edited = field && field->textComponent.Get() == text;
    if (text && !edited && text->IsActiveAndEnabled() && !text->text.empty() && text->color.a > 0.0f &&
        !Empty(shown))
        walk.texts.emplace_back(text, rect);
    if (auto* mask = node.GetComponent<Mask>(); mask && mask->IsActiveAndEnabled()) {
        clip = Rect::Intersect(clip, mask->ClipRect());
        if (Empty(clip))
            return;
    }
    auto* scroll = node.GetComponent<ScrollView>();
    // A view whose dragging is switched off still holds its content under the rest.
    GameObject* content = scroll ? scroll->content.Get() : nullptr;
    for (GameObject* child : node.BuiltChildren())
        Visit(*child, clip, child == content ? &node : scroller, walk);
}

// What covers part of a control: the first object that takes a sample point's
// hit and is not the control or inside it. covered: no point reaches it.
// What lies wholly on the control is no fault: a backdrop that closes its
// panel when tapped beside the card stands under the card.
GameObject* CoveredBy(GameObject& root, const Control& c, bool& covered) {
    GameObject* by = nullptr;
    int reached = 0;
    for (int i = 0; i < samples; ++i) {
        for (int j = 0; j < samples; ++j) {
            const Vector2 p{c.rect.x + c.rect.width * (static_cast<float>(i) + 0.5f) / samples,
                            c.rect.y + c.rect.height * (static_cast<float>(j) + 0.5f) / samples};
            GameObject* top = Raycaster::Topmost(root, p);
            if (top && Within(top, c.object))
                ++reached;
            else if (top && !by && !Contains(c.rect, top->Transform().WorldRect()))
                by = top;
        }
    }
    covered = reached == 0;
    return by;
}

GameObject* LabelledControl(const Text& text) {
    for (GameObject* at = text.Object().Parent(); at; at = at->Parent()) {
        if (auto* s = at->GetComponent<Selectable>())
            return s->IsInteractable() ? at : nullptr;
    }
    return nullptr;
}

} // namespace

std::string LayoutCheck::Report::Summary() const {
    std::ostringstream out;
    out << controls << " controls in reach (" << covered << " covered), " << texts
        << " texts: " << (faults.empty() ? "tidy" : std::to_string(faults.size()) + " faults");
    for (const std::string& fault : faults)
        out << "\n  " << fault;
    return out.str();
}

LayoutCheck::Report LayoutCheck::Run(GameObject& root, TextMetrics* metrics) {
    FixedTextMetrics fixed;
    TextMetrics& measure = metrics ? *metrics : fixed;
    Walk walk;
    Visit(root, root.Transform().WorldRect(), nullptr, walk);
    Report report;

    std::vector<Control> reach;
    for (const Control& c : walk.controls) {
        bool covered = false;
        GameObject* by = CoveredBy(root, c, covered);
        if (covered) {
            ++report.covered;
            continue;
        }
        reach.push_back(c);
        // Content passes under what stands over its view.
        if (by && !(c.scroller && !Within(by, c.scroller)))
            report.faults.push_back(c.object->Path() + " " + Describe(c.rect) + " is partly covered by " +
                                    by->Path());
    }
    report.controls = reach.size();
    for (size_t i = 0; i < reach.size(); ++i) {
        for (size_t j = i + 1; j < reach.size(); ++j) {
            const Control& a = reach[i];
            const Control& b = reach[j];
            if (a.scroller != b.scroller || Within(a.object, b.object) || Within(b.object, a.object))
                continue;
            // A control drawn on a larger one that holds it whole (a card's
            // buttons on its backdrop) leaves the rest of it to tap.
            if ((Contains(a.rect, b.rect) && TreeOrder::Before(*a.object, *b.object)) ||
                (Contains(b.rect, a.rect) && TreeOrder::Before(*b.object, *a.object)))
                continue;
            if (Empty(Rect::Intersect(a.rect, b.rect)))
                continue;
            report.faults.push_back(a.object->Path() + " " + Describe(a.rect) + " overlaps " +
                                    b.object->Path() + " " + Describe(b.rect));
        }
    }

    for (const auto& [text, rect] : walk.texts) {
        ++report.texts;
        const float scale = std::fabs(text->Object().Transform().WorldMatrix().d);
        const int size = static_cast<int>(std::lround(static_cast<float>(text->fontSize) * scale));
        const TextFit fit = TextFit::Fit(*text, size, rect.width, rect.height, measure);
        Rect inside = rect;
        if (GameObject* control = LabelledControl(*text))
            inside = Rect::Intersect(inside, control->Transform().WorldRect());
        // The block as drawn, placed by the alignment (columns and rows of three).
        const int column = static_cast<int>(text->alignment) % 3;
        const int row = static_cast<int>(text->alignment) / 3;
        const float x = rect.x + (column == 0   ? 0
                                  : column == 1 ? (rect.width - fit.width) / 2
                                                : rect.width - fit.width);
        const float top = rect.YMax() - (row == 0   ? 0
                                         : row == 1 ? (rect.height - fit.height) / 2
                                                    : rect.height - fit.height);
        // A single line's box holds room above and below the glyphs: only its middle counts.
        const float inked = fit.height * 0.75f;
        const Rect drawn{x, top - fit.height + (fit.height - inked) / 2, fit.width, inked};
        if (drawn.x < inside.x - slack || drawn.XMax() > inside.XMax() + slack ||
            drawn.y < inside.y - slack || drawn.YMax() > inside.YMax() + slack) {
            report.faults.push_back("text \"" + fit.shown + "\" of " + text->Object().Path() + " " +
                                    Describe(drawn) + " leaves " + Describe(inside));
        }
    }
    return report;
}

} // namespace pixora
