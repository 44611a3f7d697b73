#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <cstdint>
#include <vector>

namespace pixora {

class AnimationController;
class GameObject;

// The side of the figure that faces the viewer: walking up the screen shows
// its back, walking down its front.
enum class CharacterSides : int32_t { FrontSide = 0, BackSide = 1, LeftSide = 2, RightSide = 3 };
enum class CharacterGenders : int32_t { Male = 0, Female = 1 };

// The look of one avatar (the own one and every other player's): which of its
// looks is active, which side it shows and whether its legs walk. The legs
// stride only while the shown side's leg animation plays; the rest of the time
// the manager takes no frame updates, so a crowd of standing avatars costs
// nothing per frame.
class CharacterManager : public Behaviour {
public:
    static constexpr const char* legsState = "Base Layer.StandartLegsAnim1";
    // How far a leg lifts at the top of its stride (units of the avatar).
    static constexpr float legLift = 4.0f;

    // One facing side. While its legs stand still the side shows its
    // standing figure (one picture with the legs); while they walk, the
    // walking body over the look's two legs.
    struct CharacterSideObj {
        Ref<GameObject> side;
        Ref<AnimationController> legsAnim;
        Ref<GameObject> standing;
        Ref<GameObject> walking;
    };
    struct Character {
        Ref<GameObject> characterObj;
        CharacterSides characterSide = CharacterSides::FrontSide;
        CharacterGenders characterGender = CharacterGenders::Male;
        // Indexed by CharacterSides value; holds four entries.
        std::vector<CharacterSideObj> sides;
        // The legs under the shown side, moved by the stride.
        Ref<GameObject> leftLeg;
        Ref<GameObject> rightLeg;
    };

    // --- Set in the scene (the avatar template). ---
    std::vector<Character> _characters;

    // --- State. ---
    int32_t sideArray = 0;
    bool legsAnimSeted = true;

    // The look in use, or nullptr before one is chosen.
    Character* activeCharacter();
    // Deactivates every active look and activates every look of that gender
    // (the last one stays the active look).
    void SetCharacterGender(CharacterGenders gender);
    // Shows side s (0 to 3) of the active look; any other value leaves every
    // side hidden and sideArray as it was.
    void SetCharacterSide(int32_t s);
    void SetCharacterSide(CharacterSides s) { SetCharacterSide(static_cast<int32_t>(s)); }
    // Starts (true) or stops (false) the shown side's leg animation; a second
    // true without a false between stops it.
    void SetAnimState(bool state);
    // Hides every side of the active look.
    void DisableCharactersSides();

    void Start() override;
    void Update() override;

private:
    AnimationController* ShownLegs();
    void PlaceLegs(float phase);
    // Shows the walking parts of the shown side (or its standing figure).
    void ShowWalking(bool walking);

    int32_t active = -1;
    // The legs' rest heights, taken when the legs first stride.
    float leftRest = 0.0f;
    float rightRest = 0.0f;
    bool restTaken = false;
};

} // namespace pixora
