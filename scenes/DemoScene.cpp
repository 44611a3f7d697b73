/*
 * Builds a scene that shows the engine's widgets at work: counters, buttons, a form, fill bars, a
 * scrolling map and two popups. Build puts the background down first and then runs one method for
 * each part. Many handlers hold no pointers but search the active scene by name when they run, for
 * the "Status" label and the "Popup" object, so renaming either of these makes the handlers do
 * nothing without any error. Sounds depend in the same way on the AudioSource that Build adds to
 * the root.
 */
#include "scenes/DemoScene.h"

#include "engine/AssetCache.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "scenes/UiFactory.h"
#include "ui/UIUtilsManager.h"

#include <memory>
#include <string>

namespace pixora {

namespace {

const Color background = Color::FromRgba8(238, 242, 247);
const Color ink = Color::FromRgba8(40, 50, 65);
const Color blue = Color::FromRgba8(59, 111, 216);
const Color green = Color::FromRgba8(52, 168, 83);
const Color orange = Color::FromRgba8(245, 147, 49);
const Color grey = Color::FromRgba8(170, 178, 189);
const Color track = Color::FromRgba8(224, 229, 237);

using Box = UiFactory::Box;

// A sprite tinted with color behind the object.
Image* AddImage(GameObject& o, std::string_view sprite, Color color) {
    Image* image = UiFactory::Fill(o, color);
    image->sprite = sprite;
    return image;
}

// Plays through the AudioSource on the active scene's root. A missing source or an unknown clip
// only means silence, so callers need no check.
void PlaySound(std::string_view clipName) {
    Engine& engine = Engine::Current();
    GameObject* root = &engine.Scenes().ActiveScene().Root();
    auto* source = root->GetComponent<AudioSource>();
    if (auto clip = engine.Assets().Get<AudioClip>(clipName); source && clip) {
        source->PlayOneShot(clip);
    }
}

// Looks the label up on each call, so it can be used from any handler without a reference. Without
// a "Status" object, or without a Text on it, the message is dropped.
void SetStatus(std::string_view value) {
    GameObject* status = Engine::Current().Scenes().ActiveScene().Root().FindDescendant("Status");
    if (auto* text = status ? status->GetComponent<Text>() : nullptr) {
        text->text = value;
    }
}

// The factory's button, with a click sound.
Button* MakeButton(GameObject& parent, std::string_view name, std::string_view label, Box box, Color color) {
    Button* button = UiFactory::MakeButton(parent, name, label, box, color);
    // Callers add their own action as a further listener. The map's cells are not made through
    // this helper, so they have their own sound in place of this one.
    button->onClick.AddPersistentListener([] { PlaySound("Click"); });
    return button;
}

// The hint and the typed text are separate objects with the same inset of 14, so the first typed
// letter appears where the hint began. Wrapping is off for the typed text, which keeps a long
// entry on one line; entries end at 24 characters.
InputField* MakeField(GameObject& parent, std::string_view name, std::string_view hint, Box box,
                      InputField::ContentType type) {
    GameObject* o = UiFactory::Place(parent, name, box);
    AddImage(*o, "InputField", Color::White());
    auto* field = o->AddComponent<InputField>();
    field->contentType = type;
    field->characterLimit = 24;
    GameObject* hintObject = UiFactory::Stretch(*o, "Placeholder", 14);
    field->placeholder = UiFactory::AddText(*hintObject, hint, 20, grey, Text::Alignment::MiddleLeft);
    GameObject* textObject = UiFactory::Stretch(*o, "Text", 14);
    field->textComponent = UiFactory::AddText(*textObject, "", 20, ink, Text::Alignment::MiddleLeft);
    textObject->GetComponent<Text>()->wrap = false;
    return field;
}

// The icon takes the first 44 units and the value starts at 52, which leaves 8 between them and 98
// of the 150 for the number.
void Counter(GameObject& parent, std::string_view name, std::string_view icon, std::string_view value,
             float x) {
    GameObject* o = UiFactory::Place(parent, name, {x, 8, 150, 44});
    Image* image = AddImage(*UiFactory::Place(*o, "Icon", {0, 0, 44, 44}), icon, Color::White());
    image->preserveAspect = true;
    UiFactory::Label(*o, "Value", value, {52, 0, 98, 44}, 24, ink, Text::Alignment::MiddleLeft, true);
}

} // namespace

// Hands over Build as the function that fills the scene, and returns the number that the scene
// manager gives for it.
int DemoScene::Register(SceneManager& scenes) {
    return scenes.Register(std::string(name), Build);
}

void DemoScene::Build(Scene& scene) {
    GameObject& root = scene.Root();
    // PlaySound searches for this component on the root itself, so it must not move to a child
    // object.
    root.AddComponent<AudioSource>();
    AddImage(*UiFactory::Stretch(root, "Background"), "", background);
    BuildTopBar(root);
    BuildControls(root);
    BuildForm(root);
    BuildFills(root);
    BuildMap(root);
    BuildPopup(root);
    BuildPopupDemo(root);
}

void DemoScene::BuildTopBar(GameObject& root) {
    GameObject* bar = UiFactory::Place(root, "TopBar", {0, 0, 540, 88});
    AddImage(*bar, "", blue);
    GameObject* badge = UiFactory::Place(*bar, "Avatar", {20, 18, 52, 52});
    AddImage(*badge, "Circle", Color::FromRgba8(42, 84, 170));
    AddImage(*UiFactory::Place(*badge, "Figure", {10, 9, 32, 32}), "Avatar", Color::White());
    // The title spans the whole bar and not just the space beside the avatar, so it is centred on
    // the full width of 540.
    UiFactory::AddText(*UiFactory::Stretch(*bar, "Title"), "Pixora widgets", 30, Color::White(),
                       Text::Alignment::MiddleCenter, true);

    GameObject* counters = UiFactory::Place(root, "Counters", {16, 100, 508, 60});
    AddImage(*counters, "Panel", Color::White());
    Counter(*counters, "Coins", "IconCoin", "1 250", 28);
    Counter(*counters, "Jams", "IconJam", "8/8", 196);
    Counter(*counters, "Fruits", "IconFruit", "3", 364);
}

void DemoScene::BuildControls(GameObject& root) {
    Button* play = MakeButton(root, "PlayButton", "Play", {16, 176, 160, 60}, green);
    // Events call copies of their handlers, so the count lives outside the lambda.
    play->onClick.AddPersistentListener([count = std::make_shared<int>(0)] {
        // The shared count starts at 0 with each build of the scene. The first click gives "Play
        // clicked 1 time", the second "Play clicked 2 times".
        ++*count;
        SetStatus("Play clicked " + std::to_string(*count) + (*count == 1 ? " time" : " times"));
    });
    Button* locked = MakeButton(root, "LockedButton", "Locked", {190, 176, 160, 60}, grey);
    locked->SetInteractable(false);
    Button* popup = MakeButton(root, "PopupButton", "Show popup", {364, 176, 160, 60}, orange);
    popup->onClick.AddPersistentListener([] {
        // Searched for at click time because BuildPopup has not run yet when this button is made.
        if (GameObject* p = Engine::Current().Scenes().ActiveScene().Root().FindChild("Popup")) {
            p->SetActive(true);
        }
    });
    UiFactory::Label(root, "Status", "Ready", {16, 244, 250, 36}, 22, ink, Text::Alignment::MiddleCenter);
}

// The shared popup's demonstration on a popup of its own: a message and a
// confirmation whose answer shows a second message.
void DemoScene::BuildPopupDemo(GameObject& root) {
    auto* manager = root.AddComponent<UIUtilsManager>();
    // The buttons are wired before the manager has its popup parts. That works because a click can
    // only come after this method has filled in the fields further down.
    Ref<UIUtilsManager> ref(manager);
    MakeButton(root, "SimplePopupButton", "Message", {276, 240, 120, 42}, blue)
        ->onClick.AddPersistentListener([ref] {
            if (UIUtilsManager* m = ref.Get())
                m->TestSimplePopup();
        });
    MakeButton(root, "ComplexPopupButton", "Confirm", {404, 240, 120, 42}, blue)
        ->onClick.AddPersistentListener([ref] {
            if (UIUtilsManager* m = ref.Get())
                m->TestComplexPopup();
        });

    // The name must differ from "Popup", which the handlers of the other popup search for.
    GameObject* popup = UiFactory::Stretch(root, "ManagerPopup");
    AddImage(*popup, "", Color{0, 0, 0, 0.55f});
    GameObject* panel = UiFactory::Place(*popup, "Panel", {60, 340, 420, 250});
    AddImage(*panel, "Panel", Color::White());
    // The manager gets the text, both buttons and the popup object as plain pointers into this
    // scene. The text starts empty. The buttons span 24 to 200 and 220 to 396 in the panel of 420,
    // so both margins are 24.
    manager->_popupText = UiFactory::Label(*panel, "Text", "", {24, 24, 372, 120}, 22, ink,
                                           Text::Alignment::MiddleCenter, true);
    manager->_popupNoBtn = MakeButton(*panel, "NoButton", "No", {24, 166, 176, 60}, grey);
    manager->_popupYesBtn = MakeButton(*panel, "YesButton", "Ok", {220, 166, 176, 60}, blue);
    manager->_popupObj = popup;
    popup->SetActive(false);
}

void DemoScene::BuildForm(GameObject& root) {
    InputField* name =
        MakeField(root, "NameField", "Name", {16, 292, 248, 56}, InputField::ContentType::Standard);
    InputField* password =
        MakeField(root, "PasswordField", "Password", {276, 292, 248, 56}, InputField::ContentType::Password);
    // One action for two triggers: the sign-in button and Enter in the password field each keep a
    // copy. It reads both fields when it runs, so the text that onSubmit passes along is ignored.
    auto submit = [name = Ref<InputField>(name), password = Ref<InputField>(password)] {
        if (!name || !password) {
            return;
        }
        // Only empty entries are refused; the content of the password is not looked at. With the
        // name "Ann" and any password the status reads "Hello, Ann!".
        if (name->GetText().empty() || password->GetText().empty()) {
            SetStatus("Enter a name and a password");
        } else {
            SetStatus("Hello, " + name->GetText() + "!");
        }
    };
    // Enter in the password field signs in, as the button does; Tab or a click elsewhere only leaves it.
    password->onSubmit.AddPersistentListener([submit](const std::string&) { submit(); });
    MakeButton(root, "SignInButton", "Sign in", {276, 360, 248, 56}, blue)
        ->onClick.AddPersistentListener(submit);

    GameObject* toggleObject = UiFactory::Place(root, "SoundToggle", {16, 360, 248, 56});
    AddImage(*toggleObject, "Panel", Color::White());
    auto* toggle = toggleObject->AddComponent<Toggle>();
    GameObject* box = UiFactory::Place(*toggleObject, "Box", {12, 10, 36, 36});
    AddImage(*box, "InputField", Color::White());
    GameObject* check = UiFactory::Place(*box, "Check", {4, 4, 28, 28});
    AddImage(*check, "Check", green);
    toggle->graphic = check;
    // Sets the starting state without raising onValueChanged, so building the form neither touches
    // the volume nor replaces the "Ready" status. The check mark is assigned as the graphic before
    // this.
    toggle->SetIsOnWithoutNotify(true);
    UiFactory::Label(*toggleObject, "Label", "Sound", {60, 0, 180, 56}, 22, ink, Text::Alignment::MiddleLeft);
    toggle->onValueChanged.AddPersistentListener([](bool on) {
        // The volume is set on the listener and not on one source, so it covers the clicks and the
        // digging sound alike.
        AudioListener::SetVolume(on ? 1.0f : 0.0f);
        SetStatus(on ? "Sound on" : "Sound off");
    });
}

void DemoScene::BuildFills(GameObject& root) {
    GameObject* panel = UiFactory::Place(root, "Fills", {16, 432, 508, 124});
    AddImage(*panel, "Panel", Color::White());
    // Adds a label with a bar 4 units below it. The first call uses y 12 to 60 and the second 64
    // to 112, which leaves 12 at the bottom of the panel of 124. The percentages in the labels are
    // fixed text, so a changed amount needs a changed label too.
    auto bar = [panel](std::string_view name, std::string_view label, float y, float amount, int origin,
                       Color c) {
        UiFactory::Label(*panel, std::string(name) + "Label", label, {20, y, 260, 22}, 18, ink,
                         Text::Alignment::MiddleLeft);
        GameObject* back = UiFactory::Place(*panel, name, {20, y + 26, 260, 22});
        AddImage(*back, "", track);
        // The fill covers the whole track and the amount decides how much of it is drawn: 0.7 of
        // 260 shows 182 units, and 0.35 shows 91, counted from the right end because of origin 1.
        Image* fill = AddImage(*UiFactory::Stretch(*back, "Fill"), "", c);
        fill->fillMethod = Image::FillMethod::Horizontal;
        fill->fillOrigin = origin;
        fill->SetFillAmount(amount);
    };
    bar("EnergyBar", "Energy 70%", 12, 0.7f, 0, green);
    bar("DigBar", "Digging 35% (from the right)", 64, 0.35f, 1, orange);

    GameObject* column = UiFactory::Place(*panel, "LevelBar", {300, 12, 26, 100});
    AddImage(*column, "", track);
    Image* level = AddImage(*UiFactory::Stretch(*column, "Fill"), "", blue);
    level->fillMethod = Image::FillMethod::Vertical;
    // Of the column's height of 100, 45 units are filled.
    level->SetFillAmount(0.45f);

    GameObject* dial = UiFactory::Place(*panel, "Timer", {372, 12, 100, 100});
    AddImage(*dial, "Circle", track);
    Image* sweep = AddImage(*UiFactory::Stretch(*dial, "Sweep"), "Circle", orange);
    sweep->fillMethod = Image::FillMethod::Radial360;
    sweep->fillOrigin = 2;
    // 0.65 of a full turn is 234 degrees.
    sweep->SetFillAmount(0.65f);
    // A white disc inset by 14 covers the middle of the sweep, so only a ring 14 wide stays
    // visible around the text. It must be created after the sweep to lie above it.
    GameObject* face = UiFactory::Stretch(*dial, "Face", 14);
    AddImage(*face, "Circle", Color::White());
    UiFactory::AddText(*face, "39 s", 20, ink, Text::Alignment::MiddleCenter, true);
}

void DemoScene::BuildMap(GameObject& root) {
    UiFactory::Label(
        root, "About",
        "Ünïcødé text wraps inside its box: tap a cell to dig it, drag the map or turn the wheel to "
        "scroll — ½ of the soil hides fruit ✓ 李明 🦊🍓",
        {20, 566, 500, 78}, 18, ink, Text::Alignment::UpperLeft);

    GameObject* frame = UiFactory::Place(root, "Map", {16, 652, 508, 292});
    AddImage(*frame, "Panel", Color::FromRgba8(92, 66, 46));
    // The mask sits inside the rounded frame so cells never poke into its corners.
    GameObject* view = UiFactory::Stretch(*frame, "Viewport", 6);
    AddImage(*view, "", Color::FromRgba8(92, 66, 46));
    view->AddComponent<Mask>();
    auto* scroll = view->AddComponent<ScrollView>();
    scroll->movement = ScrollView::Movement::Clamped;
    scroll->scrollSensitivity = 40;

    constexpr float cell = 48;
    constexpr float gap = 4;
    constexpr float pad = 4;
    // Adds up the padding on both sides, the cells and the gaps between them, one fewer than the
    // cells. With 12 columns, for example, that is 8 + 576 + 44 = 628. The height follows the same
    // sum, and both must agree with the grid settings below, or scrolling would end too early or
    // run into empty space.
    const float side = 2 * pad + gridColumns * cell + (gridColumns - 1) * gap;
    GameObject* content =
        UiFactory::Place(*view, "Cells", {0, 0, side, pad * 2 + gridRows * cell + (gridRows - 1) * gap});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({cell, cell});
    grid->SetSpacing({gap, gap});
    grid->SetPadding({pad, pad, pad, pad});
    // The grid starts a new line after gridColumns children, so the cells have to be created row
    // by row, as the loops below do, for their names to match their places.
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount, gridColumns);
    scroll->content = content;

    for (int row = 0; row < gridRows; ++row) {
        for (int column = 0; column < gridColumns; ++column) {
            const std::string cellName = "Cell_" + std::to_string(row) + "_" + std::to_string(column);
            GameObject* o = GameObject::Create(cellName, content);
            // A fixed scatter without random numbers, so the map looks the same on each build.
            // Cell 0,0 gives 0 and holds fruit; row 0, column 3 gives 39 % 17 = 5 and starts dug;
            // row 1, column 2 gives 33 % 17 = 16 and is soil. Along a row each value returns after
            // 17 columns.
            const int pattern = (row * 7 + column * 13) % 17;
            Image* look = AddImage(*o,
                                   pattern == 0   ? "CellFruit"
                                   : pattern == 5 ? "CellDug"
                                                  : "CellSoil",
                                   Color::White());
            auto* button = o->AddComponent<Button>();
            // Row and column are copied, since the loop variables are gone by the time of a click.
            // A cell that is already dug reacts again with the sound and the status; only its
            // picture stays the same.
            button->onClick.AddPersistentListener([look = Ref<Image>(look), row, column] {
                if (look) {
                    look->sprite = "CellDug";
                }
                PlaySound("TreeCut");
                SetStatus("Dug cell " + std::to_string(row) + ", " + std::to_string(column));
            });
        }
    }
}

void DemoScene::BuildPopup(GameObject& root) {
    GameObject* popup = UiFactory::Stretch(root, "Popup");
    AddImage(*popup, "", Color{0, 0, 0, 0.55f});
    // The panel is centred across the width: 60 + 420 + 60 = 540.
    GameObject* panel = UiFactory::Place(*popup, "Panel", {60, 340, 420, 250});
    AddImage(*panel, "Panel", Color::White());
    UiFactory::Label(*panel, "Title", "Hello from the popup!", {24, 24, 372, 40}, 26, ink,
                     Text::Alignment::MiddleCenter, true);
    UiFactory::Label(*panel, "Message", "A popup sits above everything else and takes every click.",
                     {24, 74, 372, 70}, 19, ink, Text::Alignment::UpperCenter);
    // Closing only deactivates the popup, so the "Show popup" button can bring the same object
    // back.
    MakeButton(*panel, "OkButton", "OK", {130, 166, 160, 60}, blue)->onClick.AddPersistentListener([] {
        if (GameObject* p = Engine::Current().Scenes().ActiveScene().Root().FindChild("Popup")) {
            p->SetActive(false);
        }
        SetStatus("Popup closed");
    });
    // Hidden once its parts are in place; it stays so until the button in BuildControls activates
    // it.
    popup->SetActive(false);
}

} // namespace pixora
