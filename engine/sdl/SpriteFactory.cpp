/*
 * Draws a fixed set of sprites in code, each by a painter function that layers shapes on a fresh
 * SpriteCanvas, back to front. A lazily built table maps names to painters; Names lists its keys
 * and Make runs one painter per call, so nothing is drawn until asked for and no result is cached.
 * Variants share helpers: soil and fruit serve both cells and icons, one body routine serves the
 * standing and walking figures, and one arrow is rotated four ways. Coordinates are literal pixels
 * of each canvas, so changing a canvas size means moving its shapes too.
 */
#include "engine/sdl/SpriteFactory.h"

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace pixora {

namespace {

constexpr Rgba white{255, 255, 255, 255};

Rgba Shade(Rgba c, float factor, uint8_t alpha = 255) {
    auto scale = [factor](uint8_t v) { return static_cast<uint8_t>(std::fmin(255.0f, v * factor)); };
    return Rgba{scale(c.r), scale(c.g), scale(c.b), alpha};
}

GeneratedSprite Panel() {
    SpriteCanvas c(96, 96);
    c.FillRoundedRect(0, 0, 96, 96, 28, white);
    // The border of 32 exceeds the corner radius of 28, so the curves stay wholly inside the
    // unstretched corner slices.
    return {"Panel", c, 32};
}

GeneratedSprite Button() {
    // A flat face over a darker lip: tinted, the lip reads as the same colour in shade.
    SpriteCanvas c(96, 96);
    // The lip ends at y 96 and the face at 88, leaving 8 pixels showing below. The face's bottom
    // curve starts at 88 - 24 = 64, exactly where the 32-pixel border begins, so neither curve is
    // stretched.
    c.FillRoundedRect(0, 8, 96, 88, 24, Rgba{196, 196, 196, 255});
    c.FillRoundedRect(0, 0, 96, 88, 24, white);
    return {"Button", c, 32};
}

GeneratedSprite InputField() {
    SpriteCanvas c(96, 96);
    c.FillRoundedRect(0, 0, 96, 96, 18, Rgba{188, 194, 206, 255});
    // Inset by 3 on each side with the radius reduced by 3 as well, so the rim keeps an even width
    // around the corners.
    c.FillRoundedRect(3, 3, 90, 90, 15, white);
    return {"InputField", c, 24};
}

GeneratedSprite Circle() {
    SpriteCanvas c(96, 96);
    // Radius 47 rather than 48 leaves a pixel of margin, so the soft edge is not cut off by the
    // canvas.
    c.FillCircle(48, 48, 47, white);
    return {"Circle", c, 0};
}

GeneratedSprite Check() {
    SpriteCanvas c(64, 64);
    // Both strokes end at (27, 47), where their round caps merge into a smooth joint.
    c.StrokeLine({14, 34}, {27, 47}, 10, white);
    c.StrokeLine({27, 47}, {51, 18}, 10, white);
    return {"Check", c, 0};
}

// Soil tiles share one base so dug and fruit cells line up with untouched ones.
void Soil(SpriteCanvas& c, Rgba base) {
    // The dark shape is 4 pixels taller than the base laid over it, so it shows only as a shaded
    // strip along the bottom.
    c.FillRoundedRect(1, 1, 62, 62, 10, Shade(base, 0.82f));
    c.FillRoundedRect(1, 1, 62, 58, 10, base);
    const CanvasPoint specks[] = {{16, 14}, {44, 12}, {30, 28}, {12, 42}, {50, 38}, {36, 48}, {22, 52}};
    for (const CanvasPoint& p : specks) {
        c.FillCircle(p.x, p.y, 2.6f, Shade(base, 0.78f));
    }
    // Alpha 150 lets the soil show through this highlight near the top edge.
    c.FillRoundedRect(8, 5, 48, 4, 2, Shade(base, 1.18f, 150));
}

GeneratedSprite CellSoil() {
    SpriteCanvas c(64, 64);
    Soil(c, Rgba{182, 128, 80, 255});
    return {"CellSoil", c, 0};
}

GeneratedSprite CellDug() {
    SpriteCanvas c(64, 64);
    // Same outline as the soil tile. The inner hollow sits 8 pixels below the top but 4 from the
    // other sides, so the upper rim looks deeper.
    c.FillRoundedRect(1, 1, 62, 62, 10, Rgba{92, 64, 44, 255});
    c.FillRoundedRect(5, 9, 54, 50, 8, Rgba{70, 48, 33, 255});
    return {"CellDug", c, 0};
}

// Every offset and size is a multiple of r, so the 64-pixel cell (r 16) and the 96-pixel icon (r
// 34) get the same picture. The leaf reaches 1.2 r above cy and the lowest lobe 1.05 r below it;
// keep that room when choosing cy and r.
void Fruit(SpriteCanvas& c, float cx, float cy, float r) {
    const Rgba red{232, 64, 64, 255};
    c.FillCircle(cx - r * 0.42f, cy, r * 0.78f, red);
    c.FillCircle(cx + r * 0.42f, cy, r * 0.78f, red);
    c.FillCircle(cx, cy + r * 0.25f, r * 0.8f, red);
    c.StrokeLine({cx, cy - r * 0.55f}, {cx + r * 0.12f, cy - r * 1.05f}, r * 0.16f, Rgba{110, 70, 40, 255});
    c.FillPolygon({{cx + r * 0.12f, cy - r * 0.85f},
                   {cx + r * 0.6f, cy - r * 1.2f},
                   {cx + r * 0.95f, cy - r * 0.95f},
                   {cx + r * 0.5f, cy - r * 0.7f}},
                  Rgba{76, 175, 80, 255});
    c.FillEllipse(cx - r * 0.5f, cy - r * 0.2f, r * 0.16f, r * 0.26f, Rgba{255, 255, 255, 140});
}

GeneratedSprite CellFruit() {
    SpriteCanvas c(64, 64);
    Soil(c, Rgba{182, 128, 80, 255});
    // With r 16 the fruit spans y 16.8 to 52.8, inside the tile; the centre lies below 32 to make
    // room for the leaf.
    Fruit(c, 32, 36, 16);
    return {"CellFruit", c, 0};
}

GeneratedSprite IconFruit() {
    SpriteCanvas c(96, 96);
    Fruit(c, 48, 54, 34);
    return {"IconFruit", c, 0};
}

GeneratedSprite IconCoin() {
    SpriteCanvas c(96, 96);
    // Two discs of equal radius, the darker 4 pixels lower, leave a crescent that reads as the
    // coin's thickness.
    c.FillCircle(48, 50, 44, Rgba{204, 140, 20, 255});
    c.FillCircle(48, 46, 44, Rgba{246, 190, 40, 255});
    c.StrokeCircle(48, 46, 33, 4, Rgba{214, 150, 24, 255});
    std::vector<CanvasPoint> star;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart alternate between the outer and inner radius. The quarter
        // turn subtracted puts point 0 at the top, since y points down: (48, 47 - 21) = (48, 26).
        const float angle =
            static_cast<float>(i) * std::numbers::pi_v<float> / 5 - std::numbers::pi_v<float> / 2;
        const float radius = (i % 2 == 0) ? 21.0f : 9.0f;
        star.push_back({48 + radius * std::cos(angle), 47 + radius * std::sin(angle)});
    }
    c.FillPolygon(star, Rgba{255, 232, 140, 255});
    c.FillEllipse(30, 26, 7, 4, Rgba{255, 255, 255, 150});
    return {"IconCoin", c, 0};
}

GeneratedSprite IconJam() {
    SpriteCanvas c(96, 96);
    // The dark glass reaches y 90 and the lighter one 84, leaving a 6-pixel shaded base. Label,
    // lid and highlight must follow, as they overlap the glass.
    c.FillRoundedRect(16, 28, 64, 62, 16, Rgba{176, 36, 86, 255});
    c.FillRoundedRect(16, 28, 64, 56, 16, Rgba{214, 52, 110, 255});
    c.FillRoundedRect(26, 48, 44, 22, 6, Rgba{255, 244, 220, 255});
    c.FillCircle(48, 59, 6, Rgba{214, 52, 110, 255});
    c.FillRoundedRect(20, 10, 56, 20, 6, Rgba{236, 176, 52, 255});
    c.FillRoundedRect(20, 24, 56, 6, 2, Rgba{200, 140, 36, 255});
    c.FillRoundedRect(22, 36, 6, 36, 3, Rgba{255, 255, 255, 110});
    return {"IconJam", c, 0};
}

GeneratedSprite Avatar() {
    SpriteCanvas c(96, 96);
    // Radius 22 is half the height, so the shoulders are fully rounded; their top at y 52 is where
    // the head circle ends (30 + 22).
    c.FillRoundedRect(18, 52, 60, 44, 22, white);
    c.FillCircle(48, 30, 22, white);
    return {"Avatar", c, 0};
}

// The walking figure, one sprite per facing side and look: a head over a
// shirt, seen from the front (face), the back (hair only) or the side
// (profile). The legs are a sprite of their own so they can stride.
enum class Facing { Front, Back, Left, Right };

// What differs between the figures. Skin, eye colour, legs and proportions are shared, so a new
// look needs only another constant and its catalogue entries.
struct Look {
    Rgba shirt;
    Rgba hair;
    bool longHair;
};

constexpr Rgba skin{246, 200, 160, 255};
constexpr Rgba ink{40, 30, 30, 255};
constexpr Look male{Rgba{64, 120, 236, 255}, Rgba{92, 58, 34, 255}, false};
constexpr Look female{Rgba{226, 86, 150, 255}, Rgba{196, 120, 44, 255}, true};

// Fills a box 14 wide and 24 high from (x, y). The shoe starts 4 pixels above the end of the
// trouser leg, so no gap shows between them.
void Leg(SpriteCanvas& c, float x, float y) {
    c.FillRoundedRect(x + 2, y, 10, 20, 4, Rgba{52, 58, 80, 255});
    c.FillRoundedRect(x, y + 16, 14, 8, 4, Rgba{36, 30, 28, 255});
}

// A standing figure is one sprite with its legs (a crowd draws one image per
// avatar); a walking one is the body alone over two legs that stride.
GeneratedSprite AvatarBody(const char* name, Facing facing, const Look& look, bool standing) {
    // The legs start at y 70 and are 24 high, hence 94. Without them the shirt ends at 76, which
    // fits in 80. The body keeps the same coordinates in both heights.
    SpriteCanvas c(64, standing ? 94 : 80);
    if (standing) {
        // Drawn before the shirt, which reaches y 76 and so hides the leg tops. At 17 to 31 and 33
        // to 47 they mirror each other about the centre line, x 32.
        Leg(c, 17, 70);
        Leg(c, 33, 70);
    }
    const bool side = facing == Facing::Left || facing == Facing::Right;
    // Sign of the facing direction along x. Front and back also get 1, but only the side-view
    // expressions use it.
    const float dir = facing == Facing::Left ? -1.0f : 1.0f;
    // Shirt and arms.
    const float torso = side ? 26.0f : 36.0f;
    // The darker shirt is 4 pixels longer and shows as a hem under the lighter one.
    c.FillRoundedRect(32 - torso / 2, 40, torso, 36, 10, Shade(look.shirt, 0.8f));
    c.FillRoundedRect(32 - torso / 2, 40, torso, 32, 10, look.shirt);
    if (!side) {
        c.FillRoundedRect(6, 44, 9, 24, 4, Shade(look.shirt, 0.85f));
        c.FillRoundedRect(49, 44, 9, 24, 4, Shade(look.shirt, 0.85f));
        c.FillCircle(10.5f, 69, 4.5f, skin);
        c.FillCircle(53.5f, 69, 4.5f, skin);
    } else {
        // In profile one arm lies over the torso, shifted 2 pixels towards the facing side, and
        // its hand is centred beneath it.
        c.FillRoundedRect(28 + dir * 2, 46, 9, 22, 4, Shade(look.shirt, 0.85f));
        c.FillCircle(32.5f + dir * 2, 69, 4.5f, skin);
    }
    // Head and hair.
    if (look.longHair && facing != Facing::Front)
        c.FillRoundedRect(side ? 32 - dir * 14 - 8 : 12, 18, side ? 16 : 40, 30, 8, look.hair);
    // Must come after the long hair above: in profile the head covers the inner part, leaving hair
    // behind the neck.
    c.FillCircle(32, 24, 17, skin);
    switch (facing) {
    case Facing::Front:
        c.FillEllipse(32, 12, 17, 9, look.hair);
        // Unlike the other views, the front draws long hair after the head, so the two locks frame
        // the face instead of vanishing behind it.
        if (look.longHair) {
            c.FillRoundedRect(13, 12, 8, 30, 4, look.hair);
            c.FillRoundedRect(43, 12, 8, 30, 4, look.hair);
        }
        c.FillCircle(25, 25, 2.6f, ink);
        c.FillCircle(39, 25, 2.6f, ink);
        c.StrokeLine({27, 33}, {37, 33}, 2.2f, Rgba{180, 90, 80, 255});
        break;
    case Facing::Back:
        // Same radius as the head but 2 pixels higher, so a thin crescent of skin remains along
        // the bottom.
        c.FillCircle(32, 22, 17, look.hair);
        break;
    case Facing::Left:
    case Facing::Right:
        // Hair moves against dir while the eye and nose move with it, so one set of numbers draws
        // both profiles. The nose is centred on the head's rim: facing right it sits at 32 + 17 =
        // 49 and sticks out 3 pixels.
        c.FillEllipse(32 - dir * 4, 14, 16, 9, look.hair);
        c.FillCircle(32 - dir * 10, 22, 8, look.hair);
        c.FillCircle(32 + dir * 8, 24, 2.6f, ink);
        c.FillCircle(32 + dir * 17, 28, 3.0f, skin);
        break;
    }
    return {name, c, 0};
}

GeneratedSprite AvatarLeg() {
    SpriteCanvas c(16, 24);
    // An x of 1 centres the 14-pixel leg in the 16-pixel canvas; the height of 24 is filled
    // exactly.
    Leg(c, 1, 0);
    return {"AvatarLeg", c, 0};
}

GeneratedSprite JoystickBase() {
    SpriteCanvas c(128, 128);
    // The faint disc lets what lies behind show through; the opaque ring drawn next marks the
    // edge.
    c.FillCircle(64, 64, 62, Rgba{255, 255, 255, 70});
    c.StrokeCircle(64, 64, 58, 5, white);
    return {"JoystickBase", c, 0};
}

// An arrow for the direction buttons, turned by quarter turns clockwise from up.
GeneratedSprite Arrow(const char* name, int quarterTurns) {
    SpriteCanvas c(64, 64);
    std::vector<CanvasPoint> points = {{32, 12}, {54, 40}, {40, 40}, {40, 52}, {24, 52}, {24, 40}, {10, 40}};
    for (CanvasPoint& p : points) {
        for (int t = 0; t < quarterTurns; ++t) {
            // One quarter turn about the canvas centre (32, 32). The tip (32, 12) has dx 0 and dy
            // -20 and moves to (52, 32), pointing right. Both offsets are taken before p is
            // overwritten, as each new coordinate needs the other old one.
            const float dx = p.x - 32;
            const float dy = p.y - 32;
            p = {32 - dy, 32 + dx};
        }
    }
    c.FillPolygon(points, white);
    return {name, c, 0};
}

using Painter = std::function<GeneratedSprite()>;

// The table is built on the first call and lives until the program ends. The transparent
// comparator lets Make search with a string_view without building a string. Painters also write
// the name into their sprite, so a renamed key must be changed there too.
const std::map<std::string, Painter, std::less<>>& Catalogue() {
    static const std::map<std::string, Painter, std::less<>> painters = {
        {"Panel", Panel},
        {"Button", Button},
        {"InputField", InputField},
        {"Circle", Circle},
        {"Check", Check},
        {"CellSoil", CellSoil},
        {"CellDug", CellDug},
        {"CellFruit", CellFruit},
        {"IconFruit", IconFruit},
        {"IconCoin", IconCoin},
        {"IconJam", IconJam},
        {"Avatar", Avatar},
        {"AvatarMaleFront", [] { return AvatarBody("AvatarMaleFront", Facing::Front, male, false); }},
        {"AvatarMaleFrontStanding",
         [] { return AvatarBody("AvatarMaleFrontStanding", Facing::Front, male, true); }},
        {"AvatarMaleBack", [] { return AvatarBody("AvatarMaleBack", Facing::Back, male, false); }},
        {"AvatarMaleBackStanding",
         [] { return AvatarBody("AvatarMaleBackStanding", Facing::Back, male, true); }},
        {"AvatarMaleLeft", [] { return AvatarBody("AvatarMaleLeft", Facing::Left, male, false); }},
        {"AvatarMaleLeftStanding",
         [] { return AvatarBody("AvatarMaleLeftStanding", Facing::Left, male, true); }},
        {"AvatarMaleRight", [] { return AvatarBody("AvatarMaleRight", Facing::Right, male, false); }},
        {"AvatarMaleRightStanding",
         [] { return AvatarBody("AvatarMaleRightStanding", Facing::Right, male, true); }},
        {"AvatarFemaleFront", [] { return AvatarBody("AvatarFemaleFront", Facing::Front, female, false); }},
        {"AvatarFemaleFrontStanding",
         [] { return AvatarBody("AvatarFemaleFrontStanding", Facing::Front, female, true); }},
        {"AvatarFemaleBack", [] { return AvatarBody("AvatarFemaleBack", Facing::Back, female, false); }},
        {"AvatarFemaleBackStanding",
         [] { return AvatarBody("AvatarFemaleBackStanding", Facing::Back, female, true); }},
        {"AvatarFemaleLeft", [] { return AvatarBody("AvatarFemaleLeft", Facing::Left, female, false); }},
        {"AvatarFemaleLeftStanding",
         [] { return AvatarBody("AvatarFemaleLeftStanding", Facing::Left, female, true); }},
        {"AvatarFemaleRight", [] { return AvatarBody("AvatarFemaleRight", Facing::Right, female, false); }},
        {"AvatarFemaleRightStanding",
         [] { return AvatarBody("AvatarFemaleRightStanding", Facing::Right, female, true); }},
        {"AvatarLeg", AvatarLeg},
        {"JoystickBase", JoystickBase},
        {"ArrowUp", [] { return Arrow("ArrowUp", 0); }},
        {"ArrowRight", [] { return Arrow("ArrowRight", 1); }},
        {"ArrowDown", [] { return Arrow("ArrowDown", 2); }},
        {"ArrowLeft", [] { return Arrow("ArrowLeft", 3); }},
    };
    return painters;
}

} // namespace

// Collected once from the table; the order is the map's, sorted by name, not the order written
// above.
const std::vector<std::string>& SpriteFactory::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, painter] : Catalogue()) {
            out.push_back(name);
        }
        return out;
    }();
    return names;
}

// The match is exact and case-sensitive. Each hit paints the sprite again and hands the caller its
// own copy, so callers that need it repeatedly should keep the result.
std::optional<GeneratedSprite> SpriteFactory::Make(std::string_view name) {
    const auto& catalogue = Catalogue();
    const auto it = catalogue.find(name);
    if (it == catalogue.end()) {
        return std::nullopt;
    }
    return it->second();
}

} // namespace pixora
