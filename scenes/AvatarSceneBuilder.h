#pragma once

#include <memory>

namespace pixora {

class CharacterManager;
class GameObject;
class Template;
struct SceneServices;

// Builds the avatars' part of the map area: the own avatar over the grid, the
// layer of the other players' avatars with their template, the joystick and
// the four direction buttons, the switch that shows every player, and the
// managers that move and draw them ([avatars] settings).
class AvatarSceneBuilder {
public:
    // Canvas units of another player's avatar (feet at the bottom centre).
    static constexpr float otherWidth = 30.0f;
    static constexpr float otherHeight = 44.0f;
    // The joystick and the direction buttons keep above the mining bar at
    // the bottom of the map.
    static constexpr float bottomMargin = 120.0f;

    static void Build(GameObject& mapArea, SceneServices& services);

    // Another player's avatar: both looks, tappable for the player's profile.
    static std::shared_ptr<const Template> OtherAvatarTemplate();
    // Both looks (male and female, four sides each, two legs) under holder,
    // handed to manager.
    static void BuildLooks(GameObject& holder, CharacterManager& manager, bool tappable);

private:
    static void BuildJoystick(GameObject& mapArea);
    static void BuildButtons(GameObject& mapArea);
};

} // namespace pixora
