#pragma once

#include "engine/math/Vector2.h"

namespace pixora {

// A 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty). Object transforms only
// translate and scale, but the general form keeps composition exact.
struct Affine2D {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    static constexpr Affine2D Identity() { return {}; }
    static constexpr Affine2D TranslateScale(Vector2 t, Vector2 s) { return {s.x, 0, 0, s.y, t.x, t.y}; }

    constexpr Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Applies only the linear part (for offsets and sizes).
    constexpr Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

    // this * o: first o, then this.
    constexpr Affine2D operator*(const Affine2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    // The inverse map; a degenerate map (zero scale) inverts to identity so
    // hit tests on a collapsed object simply miss instead of dividing by zero.
    constexpr Affine2D Inverse() const {
        float det = a * d - b * c;
        if (det == 0.0f)
            return Identity();
        float inv = 1.0f / det;
        Affine2D r{d * inv, -b * inv, -c * inv, a * inv, 0, 0};
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
};

} // namespace pixora
