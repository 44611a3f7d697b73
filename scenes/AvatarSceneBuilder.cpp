/*
 * Assembles the avatar objects under the map area and wires them to the components that drive
 * them. Build creates the layer of the other players, then the own avatar with its look, then the
 * joystick, the arrow buttons and the all-players switch. The own avatar has to come before the
 * joystick, because BuildJoystick looks up the existing CharacterControl once and links the two in
 * both directions. BuildLooks serves the own avatar as well as the template of the others, and
 * reads its measures from the object it is given, so that object needs its size first.
 */
#include "scenes/AvatarSceneBuilder.h"

#include "avatars/CharacterControl.h"
#include "avatars/CharacterManager.h"
#include "avatars/CharactersManager.h"
#include "avatars/JoystickController.h"
#include "avatars/NameTag.h"
#include "avatars/RealtimeCharacters.h"
#include "avatars/RuntimeCharacterControl.h"
#include "engine/AnimationController.h"
#include "engine/Config.h"
#include "engine/GameObject.h"
#include "engine/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "scenes/SceneServices.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"

#include <string>

namespace pixora {
namespace {

using Align = Text::Alignment;

// Feet at the bottom centre: an avatar's position is where it stands.
void StandingRect(GameObject& object, float width, float height) {
    RectTransform& t = object.Transform();
    t.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    t.SetPivot({0.5f, 0.0f});
    t.SetSizeDelta({width, height});
}

// The tappable flag ends up as raycastTarget: a picture made with false lets a tap through to
// whatever lies below it. The image is returned so that callers can go on to set preserveAspect.
Image* Picture(GameObject& object, const std::string& sprite, bool tappable, Color color = Color::White()) {
    auto* image = object.AddComponent<Image>();
    image->sprite = sprite;
    image->color = color;
    image->raycastTarget = tappable;
    return image;
}

// Builds one gender's pictures: two legs shared by the four sides, and for each side a standing
// and a walking picture. Sizes are fractions of the holder. For a 30 by 44 holder the legs are
// 11.44 high and 7.2 wide; the left one spans x 6.8 to 14 and the right one 16 to 23.2, which
// leaves a gap of 2 in the middle.
CharacterManager::Character BuildLook(GameObject& holder, const char* gender, CharacterGenders value,
                                      bool tappable) {
    CharacterManager::Character look;
    GameObject* root = UiFactory::Stretch(holder, gender);
    look.characterObj = root;
    look.characterGender = value;
    // Read from holder, so its rectangle must be set before this call; a holder without a size
    // would give legs and walking pictures without one.
    Vector2 size = holder.Transform().Size();
    float legs = size.y * 0.26f;
    float legWidth = size.x * 0.24f;
    GameObject* left =
        UiFactory::Place(*root, "LeftLeg", {size.x * 0.5f - legWidth - 1, size.y - legs, legWidth, legs});
    GameObject* right =
        UiFactory::Place(*root, "RightLeg", {size.x * 0.5f + 1, size.y - legs, legWidth, legs});
    Picture(*left, "AvatarLeg", false);
    Picture(*right, "AvatarLeg", false);
    look.leftLeg = left;
    look.rightLeg = right;
    // These names serve as object names and as parts of sprite names: "Male" and "Front" give
    // "AvatarMaleFront" for walking and "AvatarMaleFrontStanding" for standing. The entries of
    // look.sides follow this order, so reordering the names changes their indices.
    const char* sides[] = {"Front", "Back", "Left", "Right"};
    for (const char* side : sides) {
        GameObject* object = UiFactory::Stretch(*root, side);
        std::string sprite = std::string("Avatar") + gender + side;
        GameObject* standing = UiFactory::Stretch(*object, "Standing");
        Picture(*standing, sprite + "Standing", tappable)->preserveAspect = true;
        // The walking body stops short of the feet so that the separate legs show below it. At a
        // height of 44 it ends at 37.7 while the legs begin at 32.56, so the two overlap by about
        // 5 units and no gap opens at the hips.
        GameObject* walking = UiFactory::Place(*object, "Walking", {0, 0, size.x, size.y - legs * 0.55f});
        Picture(*walking, sprite, tappable)->preserveAspect = true;
        walking->SetActive(false);
        auto* legsAnim = object->AddComponent<AnimationController>();
        legsAnim->AddState({CharacterManager::legsState, 0.5, true});
        object->SetActive(false);
        look.sides.push_back({object, legsAnim, standing, walking});
    }
    // The legs, the four sides and the root all start inactive. To show a look, its root and one
    // of its sides must both be switched on; the standing picture is then the one that appears.
    left->SetActive(false);
    right->SetActive(false);
    root->SetActive(false);
    return look;
}

// The joystick's parts are placed by their centres: the background's centre
// is the anchor, and the knob and the ring move by theirs.
GameObject* Centred(GameObject* object) {
    // Moves the pivot from the top left corner to the centre and shifts the position by half the
    // size, so the object stays where it was. A 150 wide square placed at x 20 gets x 95. It must
    // run once per object, right after UiFactory::Place, since a second call would shift the
    // object again.
    RectTransform& t = object->Transform();
    Vector2 size = t.SizeDelta();
    Vector2 at = t.AnchoredPosition();
    t.SetPivot({0.5f, 0.5f});
    t.SetAnchoredPosition({at.x + size.x / 2, at.y - size.y / 2});
    return object;
}

// The name tag over another player's head: a dark pill that stands on the
// avatar's top edge and grows upwards, so its scale keeps it there.
NameTag* BuildNameTag(GameObject& avatar) {
    constexpr float width = 100.0f, height = 20.0f;
    GameObject* tag = GameObject::Create("NameTag", &avatar);
    RectTransform& t = tag->Transform();
    t.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    t.SetPivot({0.5f, 0.0f});
    t.SetSizeDelta({width, height});
    t.SetAnchoredPosition({0, 3});
    // Taps on the pill reach the avatar's button: a tap on the name opens the profile.
    UiFactory::Panel(*tag, Color::FromRgba8(17, 20, 26, 190));
    Text* label = UiFactory::AddText(*UiFactory::Stretch(*tag, "Text", 3), "", 13, UiTheme::text,
                                     Align::MiddleCenter, true);
    // The label takes no taps itself, so they land on the pill behind it.
    label->raycastTarget = false;
    label->wrap = false;
    label->fitMinScale = 0.85f;
    auto* nameTag = tag->AddComponent<NameTag>();
    nameTag->label = label;
    // Hidden at first, as the label is still empty and only a bare pill would show.
    tag->SetActive(false);
    return nameTag;
}

} // namespace

// Appends to the manager's list, male first and female second; a second call on the same manager
// would add both looks again.
void AvatarSceneBuilder::BuildLooks(GameObject& holder, CharacterManager& manager, bool tappable) {
    manager._characters.push_back(BuildLook(holder, "Male", CharacterGenders::Male, tappable));
    manager._characters.push_back(BuildLook(holder, "Female", CharacterGenders::Female, tappable));
}

// The lambda captures nothing, so the template holds no pointer into a scene. Inside it
// StandingRect must precede BuildLooks, which measures root. The looks are tappable here because
// the button sits on root, which has no picture of its own to receive the tap.
std::shared_ptr<const Template> AvatarSceneBuilder::OtherAvatarTemplate() {
    return Template::Make("OtherPlayer", [](GameObject& root) {
        StandingRect(root, otherWidth, otherHeight);
        auto* control = root.AddComponent<RuntimeCharacterControl>();
        auto* look = root.AddComponent<CharacterManager>();
        BuildLooks(root, *look, true);
        control->nameTag = BuildNameTag(root);
        auto* button = root.AddComponent<Button>();
        // The handler keeps a Ref to the control of its own avatar and tests it before use, so it
        // does not depend on the avatar still being there.
        Ref<RuntimeCharacterControl> ref(control);
        button->onClick.AddPersistentListener([ref] {
            if (RuntimeCharacterControl* c = ref.Get())
                c->ShowUserProfile();
        });
    });
}

void AvatarSceneBuilder::Build(GameObject& mapArea, SceneServices& services) {
    const Config& config = services.config;

    // The other players stand on their cells; those on no cell wait in this layer.
    GameObject* players = UiFactory::Stretch(mapArea, "Players");
    auto* others = GameObject::Create("RealtimeCharacters", &mapArea)->AddComponent<RealtimeCharacters>();
    others->characterTemplate = OtherAvatarTemplate();
    others->charactersParent = players;
    others->maxPixelRange = static_cast<int32_t>(config.GetInt("avatars.max_pixel_range", 26));

    // The own avatar over the grid: it stays at one place on screen while the
    // grid slides under it. Its look is hidden until it is first placed.
    GameObject* avatar = GameObject::Create("Avatar", &mapArea);
    StandingRect(*avatar, 36, 52);
    // Replaces the centred anchors that StandingRect has just set, so it must stay after that
    // call. Pivot and size are kept: the position still means the feet, now measured from the map
    // area's top left corner.
    avatar->Transform().SetAnchors({0, 1}, {0, 1});
    auto* control = avatar->AddComponent<CharacterControl>();
    control->playerSpeed = static_cast<float>(config.GetDouble("avatars.player_speed", 2.3));
    control->keyboardSteps = config.GetBool("avatars.keyboard_steps", true);
    GameObject* lookLayer = UiFactory::Stretch(*avatar, "Look");
    // Created before the looks so that it lies under the feet. It is centred in the 36 wide avatar
    // (2 + 32 + 2) and spans y 44 to 56, which is 4 units below the feet at 52.
    GameObject* ring = UiFactory::Place(*lookLayer, "Ring", {2, 44, 32, 12});
    Picture(*ring, "Circle", false, Color::FromRgba8(255, 255, 255, 150));
    auto* look = lookLayer->AddComponent<CharacterManager>();
    // Not tappable, so a tap on the own avatar goes through to the map below.
    BuildLooks(*lookLayer, *look, false);
    control->manager = look;
    lookLayer->SetActive(false);

    auto* layers = GameObject::Create("CharactersManager", &mapArea)->AddComponent<CharactersManager>();
    // The own entry is the look layer and not the avatar object, so switching that entry off hides
    // the picture while CharacterControl stays active.
    layers->characterContent = {lookLayer, players};

    BuildJoystick(mapArea);
    BuildButtons(mapArea);

    Toggle* all =
        UiFactory::Switch(mapArea, "AllPlayersToggle",
                          config.GetString("avatars.show_all_players", "All players"), {8, 86, 150, 34});
    Ref<RealtimeCharacters> othersRef(others);
    all->onValueChanged.AddPersistentListener([othersRef](bool on) {
        if (RealtimeCharacters* r = othersRef.Get())
            r->CreateAllUsers(on);
    });
}

void AvatarSceneBuilder::BuildJoystick(GameObject& mapArea) {
    const float side = 150.0f;
    // Needs the map area's final height. With a height of 600 the joystick's top is at 330 and its
    // lower edge at 480, bottomMargin above the bottom.
    const float top = mapArea.Transform().Size().y - side - bottomMargin;
    GameObject* background = Centred(UiFactory::Place(mapArea, "Joystick", {20, top, side, side}));
    Picture(*background, "JoystickBase", true);
    // The ring starts at 27 and the knob at 43 within the base of 150; after Centred both have
    // their centre at 75, the middle of the base.
    GameObject* ringObject =
        Centred(UiFactory::Place(*background, "CenterRing", {(side - 96) / 2, (side - 96) / 2, 96, 96}));
    Picture(*ringObject, "Circle", false, Color::FromRgba8(255, 255, 255, 60));
    GameObject* knob =
        Centred(UiFactory::Place(*background, "Knob", {(side - 64) / 2, (side - 64) / 2, 64, 64}));
    Picture(*knob, "Circle", false, Color::FromRgba8(236, 240, 248, 230));
    auto* joystick = background->AddComponent<JoystickController>();
    joystick->joystick = knob;
    joystick->joystickCenterBg = ringObject;
    joystick->joystickBg = background;
    // Looked up once, at build time. If no control exists yet, the joystick keeps a null character
    // and the link back is skipped.
    joystick->character = CharacterControl::Existing();
    if (CharacterControl* control = CharacterControl::Existing())
        control->joystickContr = joystick;
}

void AvatarSceneBuilder::BuildButtons(GameObject& mapArea) {
    struct Arrow {
        const char* name;
        const char* side;
        const char* sprite;
        float x, y;
    };
    const float size = 52.0f;
    const float bottom = mapArea.Transform().Size().y - bottomMargin;
    const float middle = 540.0f - 24 - size * 1.5f;
    // The arrows form a cross. With middle at 540 - 24 - 78 = 438, up and down start at x 412,
    // left at 360 and right at 464, whose right edge of 516 leaves 24 to a width of 540. That
    // width is fixed here and not read from the map area. The up arrow sends "front" and the down
    // arrow "back".
    const Arrow arrows[] = {
        {"UpButton", "front", "ArrowUp", middle - size / 2, bottom - size * 3},
        {"LeftButton", "left", "ArrowLeft", middle - size * 1.5f, bottom - size * 2},
        {"RightButton", "right", "ArrowRight", middle + size / 2, bottom - size * 2},
        {"DownButton", "back", "ArrowDown", middle - size / 2, bottom - size},
    };
    for (const Arrow& arrow : arrows) {
        Button* button =
            UiFactory::MakeButton(mapArea, arrow.name, "", {arrow.x, arrow.y, size, size}, UiTheme::neutral);
        GameObject* icon = UiFactory::Stretch(button->Object(), "Icon", 12);
        Picture(*icon, arrow.sprite, false, UiTheme::text)->preserveAspect = true;
        // An own copy for the handler, which outlives this loop and the arrows array. Unlike the
        // joystick, the handler looks up the control at each press, so it keeps no pointer to it.
        std::string side = arrow.side;
        button->onClick.AddPersistentListener([side] {
            if (CharacterControl* control = CharacterControl::Existing())
                control->MoveBtnCharacter(side);
        });
    }
}

} // namespace pixora
