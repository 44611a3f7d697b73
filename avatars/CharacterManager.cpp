/*
 * Draws one avatar by switching its parts on and off: a look for the gender, one side of that
 * look, and on that side either the standing figure or the walking body over two legs. The active
 * index and sideArray pick the parts the other methods work on, so a look must be chosen before a
 * side, and a side before its legs are started. SetAnimState turns frame updates on; Update then
 * lifts the legs from the animation's time and turns the updates off once playback ends.
 */
#include "avatars/CharacterManager.h"

#include "engine/AnimationController.h"
#include "engine/GameObject.h"

#include <cmath>
#include <numbers>

namespace pixora {

CharacterManager::Character* CharacterManager::activeCharacter() {
    if (active < 0 || static_cast<size_t>(active) >= _characters.size())
        return nullptr;
    return &_characters[static_cast<size_t>(active)];
}

void CharacterManager::Start() {
    SetCharacterGender(CharacterGenders::Male);
    SetCharacterSide(CharacterSides::FrontSide);
    // legsAnimSeted begins as true, so without this call the first SetAnimState(true) would stop
    // the legs instead of starting them.
    SetAnimState(false);
}

void CharacterManager::SetCharacterGender(CharacterGenders gender) {
    for (size_t i = 0; i < _characters.size(); ++i) {
        Character& look = _characters[i];
        GameObject* object = look.characterObj.Get();
        if (object && object->ActiveSelf())
            object->SetActive(false);
        if (look.characterGender == gender) {
            active = static_cast<int32_t>(i);
            if (object)
                object->SetActive(true);
        }
    }
}

void CharacterManager::DisableCharactersSides() {
    Character* look = activeCharacter();
    if (!look)
        return;
    for (CharacterSideObj& side : look->sides)
        if (GameObject* object = side.side.Get())
            object->SetActive(false);
}

void CharacterManager::SetCharacterSide(int32_t s) {
    DisableCharactersSides();
    Character* look = activeCharacter();
    if (!look || s < 0 || s > 3 || static_cast<size_t>(s) >= look->sides.size())
        return;
    if (GameObject* object = look->sides[static_cast<size_t>(s)].side.Get())
        object->SetActive(true);
    // Stored before ShownLegs is asked, which looks up the new side through it. The new side then
    // walks only if its own animation is already playing.
    sideArray = s;
    const AnimationController* legs = ShownLegs();
    ShowWalking(legs && legs->Enabled() && legs->IsPlaying());
}

void CharacterManager::ShowWalking(bool walking) {
    Character* look = activeCharacter();
    if (!look || sideArray < 0 || static_cast<size_t>(sideArray) >= look->sides.size())
        return;
    CharacterSideObj& side = look->sides[static_cast<size_t>(sideArray)];
    auto show = [](const Ref<GameObject>& part, bool shown) {
        if (GameObject* object = part.Get(); object && object->ActiveSelf() != shown)
            object->SetActive(shown);
    };
    show(side.standing, !walking);
    show(side.walking, walking);
    show(look->leftLeg, walking);
    show(look->rightLeg, walking);
}

AnimationController* CharacterManager::ShownLegs() {
    Character* look = activeCharacter();
    if (!look || sideArray < 0 || static_cast<size_t>(sideArray) >= look->sides.size())
        return nullptr;
    return look->sides[static_cast<size_t>(sideArray)].legsAnim.Get();
}

void CharacterManager::SetAnimState(bool state) {
    AnimationController* legs = ShownLegs();
    // Three calls with true in a row start, stop and start the legs. Update does not clear
    // legsAnimSeted when playback ends by itself, so a false is still due before the next true can
    // start them.
    if (!state || legsAnimSeted) {
        if (legs) {
            legs->StopPlayback();
            legs->SetEnabled(state);
        }
        legsAnimSeted = false;
        PlaceLegs(0.0f);
        ShowWalking(false);
        SetFrameUpdates(false);
        return;
    }
    if (legs) {
        legs->SetEnabled(true);
        legs->Play(legsState);
    }
    legsAnimSeted = true;
    ShowWalking(true);
    SetFrameUpdates(true);
}

void CharacterManager::Update() {
    AnimationController* legs = ShownLegs();
    if (!legs || !legs->IsPlaying()) {
        PlaceLegs(0.0f);
        ShowWalking(false);
        SetFrameUpdates(false);
        return;
    }
    PlaceLegs(static_cast<float>(legs->NormalizedTime()));
}

// One stride per animation cycle: the legs lift in turn, half a cycle apart.
void CharacterManager::PlaceLegs(float phase) {
    Character* look = activeCharacter();
    if (!look)
        return;
    GameObject* left = look->leftLeg.Get();
    GameObject* right = look->rightLeg.Get();
    if (!left || !right)
        return;
    // Taken on the first call that finds both legs, before any lift; read later, a raised leg
    // would count as its rest height and creep upwards.
    if (!restTaken) {
        leftRest = left->Transform().AnchoredPosition().y;
        rightRest = right->Transform().AnchoredPosition().y;
        restTaken = true;
    }
    float wave = std::sin(phase * 2.0f * std::numbers::pi_v<float>);
    auto lift = [](GameObject& leg, float rest, float up) {
        Vector2 at = leg.Transform().AnchoredPosition();
        leg.Transform().SetAnchoredPosition({at.x, rest + up});
    };
    // At phase 0.25 the wave is 1 and the left leg is up by 4; at 0.75 it is -1 and the right one
    // is.
    lift(*left, leftRest, std::fmax(0.0f, wave) * legLift);
    lift(*right, rightRest, std::fmax(0.0f, -wave) * legLift);
}

} // namespace pixora
