/*
 * Sizes a name pill when the name is set, and each frame cancels the parent's scale.
 */
#include "avatars/NameTag.h"

#include "engine/GameObject.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace pixora {

void NameTag::SetName(std::string_view name) {
    if (Text* text = label.Get())
        text->text = std::string(name);
    // Characters, not bytes: a byte that does not start a UTF-8 sequence continues one.
    const auto characters =
        std::count_if(name.begin(), name.end(), [](char c) { return (c & 0xC0) != 0x80; });
    RectTransform& t = Object().Transform();
    // Three characters give 3 * 8 + 12 = 36, the minimum, and eleven give 100, where the width
    // stops growing.
    t.SetSizeDelta(
        {std::clamp(static_cast<float>(characters) * widthPerCharacter + padding, minWidth, maxWidth),
         t.SizeDelta().y});
    if (Object().ActiveSelf() == name.empty())
        Object().SetActive(!name.empty());
}

std::string NameTag::Name() const {
    const Text* text = label.Get();
    return text ? text->text : std::string();
}

void NameTag::LateUpdate() {
    GameObject* parent = Object().Parent();
    if (!parent)
        return;
    // Read from the parent, because the tag's own matrix would include the scale set below; a
    // parent scale of 0.25 asks for 4 and gets 2.
    const float below = std::fabs(parent->Transform().WorldMatrix().a);
    if (below <= 0.0f)
        return;
    const float scale = std::clamp(1.0f / below, minScale, maxScale);
    if (Object().Transform().LocalScale().x != scale)
        Object().Transform().SetLocalScale({scale, scale});
}

} // namespace pixora
