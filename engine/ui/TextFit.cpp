/*
 * Works out how a label is drawn in a box: the string shown, its pixel size, whether it wraps and
 * how large the block comes out. Fit first tries the text as it stands on one line, then lays it
 * out with WrapAt at falling sizes, and last puts it on a single line that Ellipsise cuts if it is
 * too wide. Widths and line heights come from the caller's TextMetrics, so a result holds only for
 * that measure. FixedTextMetrics is one such measure, worked out from character counts and the
 * size alone.
 */
#include "engine/ui/TextFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pixora {
namespace {

// A greedy word wrap as the font layer does it: lines break at spaces and at
// line breaks; a word wider than the line is broken inside (broken = true).
struct Layout {
    int lines = 0;
    float widest = 0.0f;
    bool broken = false;
};

// A width of 0 or less turns wrapping off, so only line breaks split the text. At 5.5 units a
// character and a width of 70, "hello brave world" measures 93.5, so "world" moves down: two
// lines, widest 60.5.
Layout WrapAt(std::string_view text, int size, bool bold, float width, TextMetrics& metrics) {
    Layout out;
    size_t start = 0;
    // With <= an empty text still counts as one line, and a final line break adds an empty one.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view paragraph = text.substr(start, end == std::string_view::npos ? end : end - start);
        std::string line;
        auto flush = [&] {
            out.widest = std::max(out.widest, metrics.Width(line, size, bold));
            ++out.lines;
            line.clear();
        };
        size_t at = 0;
        while (at <= paragraph.size()) {
            size_t space = paragraph.find(' ', at);
            std::string_view word =
                paragraph.substr(at, space == std::string_view::npos ? space : space - at);
            std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            if (width > 0 && !line.empty() && metrics.Width(candidate, size, bold) > width) {
                flush();
                candidate = std::string(word);
            }
            // The word is flagged here, not split; Fit's shrinking loop turns down a layout with
            // the flag.
            if (width > 0 && metrics.Width(word, size, bold) > width)
                out.broken = true;
            line = std::move(candidate);
            if (space == std::string_view::npos)
                break;
            at = space + 1;
        }
        flush();
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    if (out.broken)
        out.widest = std::max(out.widest, width);
    return out;
}

// Steps back over UTF-8 continuation bytes (10xxxxxx), so that a cut at the returned offset does
// not split a character.
size_t PreviousCharacter(std::string_view text, size_t end) {
    size_t at = end;
    while (at > 0) {
        --at;
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            break;
    }
    return at;
}

} // namespace

// Counts only bytes that begin a character: a two-byte "é" counts once, 11 units at size 20.
float FixedTextMetrics::Width(std::string_view text, int pixelSize, bool bold) {
    size_t characters = 0;
    for (char c : text)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return static_cast<float>(characters) * static_cast<float>(pixelSize) * (bold ? 0.6f : 0.55f);
}

float FixedTextMetrics::LineHeight(int pixelSize, bool) {
    return std::round(static_cast<float>(pixelSize) * 1.2f);
}

// Drops at least one character before the first measuring, so call it only for text that is too
// wide. If nothing fits, the bare ellipsis is returned even when it is wider than the width.
std::string TextFit::Ellipsise(std::string_view text, int pixelSize, bool bold, float width,
                               TextMetrics& metrics) {
    const std::string ellipsis = "\xE2\x80\xA6";
    size_t end = text.size();
    while (end > 0) {
        end = PreviousCharacter(text, end);
        std::string candidate = std::string(text.substr(0, end));
        while (!candidate.empty() && candidate.back() == ' ')
            candidate.pop_back();
        candidate += ellipsis;
        if (metrics.Width(candidate, pixelSize, bold) <= width)
            return candidate;
    }
    return ellipsis;
}

TextFit TextFit::Fit(const Text& text, int pixelSize, float boxWidth, float boxHeight, TextMetrics& metrics) {
    TextFit fit;
    fit.shown = text.text;
    fit.pixelSize = pixelSize;
    fit.wrap = text.wrap;
    // Below 2, the floor on `smallest` would enlarge the text, so such sizes are handed back as
    // they came.
    if (text.text.empty() || pixelSize < 2)
        return fit;
    if (!text.fit) {
        // As drawn: the size it has, wrapped at the box's width when it wraps.
        const Layout layout = WrapAt(text.text, pixelSize, text.bold, text.wrap ? boxWidth : 0.0f, metrics);
        fit.width = layout.widest;
        fit.height = static_cast<float>(layout.lines) * metrics.LineHeight(pixelSize, text.bold);
        return fit;
    }
    // Most labels fit on one line as they are: one measuring tells.
    if (text.text.find('\n') == std::string::npos) {
        const float width = metrics.Width(text.text, pixelSize, text.bold);
        const float lineHeight = metrics.LineHeight(pixelSize, text.bold);
        if (width <= boxWidth + 0.5f && lineHeight <= boxHeight * 1.25f + 1.0f) {
            fit.width = width;
            fit.height = lineHeight;
            return fit;
        }
    }
    // Rounded up to stay at or above the allowed share: size 24 at 0.6 gives 14.4, so 15.
    const int smallest =
        std::max(2, static_cast<int>(std::ceil(static_cast<float>(pixelSize) * text.fitMinScale)));
    // Sizes fall one at a time, so the first that fits is the largest.
    for (int size = pixelSize; size >= smallest; --size) {
        const Layout layout = WrapAt(text.text, size, text.bold, text.wrap ? boxWidth : 0.0f, metrics);
        const float lineHeight = metrics.LineHeight(size, text.bold);
        const float height = static_cast<float>(layout.lines) * lineHeight;
        // One line may stand a little taller than a tight box: the line
        // height holds space above and below the glyphs.
        const bool fitsHeight =
            layout.lines == 1 ? lineHeight <= boxHeight * 1.25f + 1.0f : height <= boxHeight + 1.0f;
        if (!layout.broken && layout.widest <= boxWidth + 0.5f && fitsHeight) {
            fit.pixelSize = size;
            fit.width = layout.widest;
            fit.height = height;
            fit.shrunk = size != pixelSize;
            return fit;
        }
    }
    // Nothing fits: one line at the smallest size, cut to the width.
    fit.pixelSize = smallest;
    fit.shrunk = smallest != pixelSize;
    fit.wrap = false;
    // Line breaks become spaces, so "A\nB" in a box too low for two lines can still show whole as
    // "A B".
    std::string oneLine = text.text;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    if (metrics.Width(oneLine, smallest, text.bold) > boxWidth) {
        fit.shown = Ellipsise(oneLine, smallest, text.bold, boxWidth, metrics);
        fit.cut = true;
    } else {
        fit.shown = oneLine;
    }
    fit.width = metrics.Width(fit.shown, smallest, text.bold);
    fit.height = metrics.LineHeight(smallest, text.bold);
    return fit;
}

} // namespace pixora
