// tweeny's easing headers use fixed-width types without including them.
#include <cstdint>

#include "engine/tween/Ease.h"

#include <tweeny/easing.h>

#include <algorithm>

namespace pixora {
namespace {

// Running the curve from 0 to 1 makes its result the eased fraction itself, which a caller can
// scale to any distance. Float ends keep the fraction: quadraticInEasing at 0.5 gives 0.25.
template <class E> float Run(float t) {
    return E::run(t, 0.0f, 1.0f);
}

// Picks the curve at run time, since each tweeny easing is a separate type. It expects t strictly
// between 0 and 1, as Evaluate ensures for ordinary numbers.
float Raw(Ease ease, float t) {
    using E = tweeny::easing;
    switch (ease) {
    case Ease::Linear:
        return Run<E::linearEasing>(t);
    case Ease::InSine:
        return Run<E::sinusoidalInEasing>(t);
    case Ease::OutSine:
        return Run<E::sinusoidalOutEasing>(t);
    case Ease::InOutSine:
        return Run<E::sinusoidalInOutEasing>(t);
    case Ease::InQuad:
        return Run<E::quadraticInEasing>(t);
    case Ease::OutQuad:
        return Run<E::quadraticOutEasing>(t);
    case Ease::InOutQuad:
        return Run<E::quadraticInOutEasing>(t);
    case Ease::InCubic:
        return Run<E::cubicInEasing>(t);
    case Ease::OutCubic:
        return Run<E::cubicOutEasing>(t);
    case Ease::InOutCubic:
        return Run<E::cubicInOutEasing>(t);
    case Ease::InQuart:
        return Run<E::quarticInEasing>(t);
    case Ease::OutQuart:
        return Run<E::quarticOutEasing>(t);
    case Ease::InOutQuart:
        return Run<E::quarticInOutEasing>(t);
    case Ease::InQuint:
        return Run<E::quinticInEasing>(t);
    case Ease::OutQuint:
        return Run<E::quinticOutEasing>(t);
    case Ease::InOutQuint:
        return Run<E::quinticInOutEasing>(t);
    case Ease::InExpo:
        return Run<E::exponentialInEasing>(t);
    case Ease::OutExpo:
        return Run<E::exponentialOutEasing>(t);
    case Ease::InOutExpo:
        return Run<E::exponentialInOutEasing>(t);
    case Ease::InCirc:
        return Run<E::circularInEasing>(t);
    case Ease::OutCirc:
        return Run<E::circularOutEasing>(t);
    case Ease::InOutCirc:
        return Run<E::circularInOutEasing>(t);
    // Back curves leave the 0..1 range on purpose: InBack at 0.5 is about -0.09 and OutBack about
    // 1.09.
    case Ease::InBack:
        return Run<E::backInEasing>(t);
    case Ease::OutBack:
        return Run<E::backOutEasing>(t);
    case Ease::InOutBack:
        return Run<E::backInOutEasing>(t);
    case Ease::InElastic:
        return Run<E::elasticInEasing>(t);
    case Ease::OutElastic:
        return Run<E::elasticOutEasing>(t);
    case Ease::InOutElastic:
        return Run<E::elasticInOutEasing>(t);
    case Ease::InBounce:
        return Run<E::bounceInEasing>(t);
    case Ease::OutBounce:
        return Run<E::bounceOutEasing>(t);
    case Ease::InOutBounce:
        return Run<E::bounceInOutEasing>(t);
    }
    // Reached only by a value that matches no enumerator, which then moves linearly.
    return t;
}

} // namespace

// Progress outside the range is clamped, so a step that overshoots to 1.2 still yields exactly 1.
float Evaluate(Ease ease, float t) {
    // The exponential curves miss their ends by 2^-10; a tween must start and
    // land exactly where it was told.
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    // The result is not clamped, because that would flatten the overshoot of Back and Elastic.
    // Code using it must accept values below 0 and above 1.
    return Raw(ease, t);
}

} // namespace pixora
