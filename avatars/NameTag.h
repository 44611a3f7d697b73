#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <string>
#include <string_view>

namespace pixora {

class Text;

// The name over another player's avatar: a small pill with the player's
// user name (cut with an ellipsis when long), hidden while the name is not
// known. It keeps about one size on screen whatever the map's zoom, so it
// reads as well zoomed out as at the usual zoom: it undoes the scale of what
// it stands on, within [minScale, maxScale]. It has no tap of its own: a tap
// on it is a tap on the avatar.
class NameTag : public Behaviour {
public:
    static constexpr float minScale = 0.5f;
    static constexpr float maxScale = 2.0f;
    // The pill's width: about a character's width of the label a character
    // (the game has no font measures of its own), from a short name's to
    // where longer names are cut.
    static constexpr float widthPerCharacter = 8.0f;
    static constexpr float padding = 12.0f;
    static constexpr float minWidth = 36.0f;
    static constexpr float maxWidth = 100.0f;

    // --- Set in the template. ---
    Ref<Text> label;

    // Shows the name on a pill sized for it, or hides the tag for "".
    void SetName(std::string_view name);
    std::string Name() const;

    void LateUpdate() override;
};

} // namespace pixora
