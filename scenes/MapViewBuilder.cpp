/*
 * Turns the finished map scroll view into a map the player can scroll, zoom and focus, and builds
 * the paged first-time tutorial. Build is the entry point and needs web.mapScrollView and its
 * content to exist, because the view manager is attached to that content. The widgets made here
 * are wired to components through fields and click listeners. Those listeners hold Ref handles and
 * test them at each event, so one whose component is gone does nothing.
 */
#include "scenes/MapViewBuilder.h"

#include "engine/Config.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "map/MapDemoTutorial.h"
#include "map/MapFocusButton.h"
#include "map/MapViewManager.h"
#include "map/PixelFocusManager.h"
#include "map/WebSystem.h"
#include "scenes/SceneServices.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"

#include <string>

namespace pixora {
namespace {

using Align = Text::Alignment;

// One tutorial page. Title and text are fallbacks for the [tutorial] settings, and a null icon
// leaves its place in the row empty. The array below takes its size from tutorialPages: raising
// that number without adding an entry still compiles, but leaves a page with null title and text.
struct Page {
    const char* title;
    const char* text;
    const char* icons[3];
};

// The pictures of the tutorial: a row of the game's own icons over a caption.
constexpr Page pages[MapViewBuilder::tutorialPages] = {
    {"Welcome to Pixora!",
     "Dig the pixels of a shared map together with the other players.",
     {"CellSoil", "AvatarMaleFrontStanding", "CellDug"}},
    {"Tap a pixel to mine it",
     "Every mining costs one energy jam and takes 60 seconds.",
     {"CellSoil", "IconJam", nullptr}},
    {"Find what lies below",
     "Aur Coins, Lucky Coins, fruits and jams wait under the soil.",
     {"IconCoin", "IconFruit", "IconJam"}},
    {"Walk around",
     "Use the joystick, the arrow buttons or the arrow keys to walk over the map.",
     {"JoystickBase", "AvatarFemaleRightStanding", "ArrowRight"}},
    {"Meet the others",
     "Other players walk here too: tap one to see the profile.",
     {"AvatarMaleFrontStanding", "AvatarFemaleFrontStanding", "AvatarMaleLeftStanding"}},
};

Button* Bound(Button* button, std::function<void()> action) {
    button->onClick.AddPersistentListener(std::move(action));
    return button;
}

} // namespace

// Returns before making anything if the scroll view or its content is absent, so the focus marker
// and the tutorial are skipped as well. The map area must have a parent, since the tutorial is
// built under it.
void MapViewBuilder::Build(GameObject& mapArea, SceneServices& services, WebSystem& web) {
    const Config& config = services.config;
    ScrollView* scroll = web.mapScrollView.Get();
    GameObject* content = scroll ? scroll->content.Get() : nullptr;
    if (!scroll || !content)
        return;
    auto* view = content->AddComponent<MapViewManager>();
    // The manager sits on the content, which moves, while the mask is the scroll view's own
    // object, the window it moves behind.
    view->MaskTransform = &scroll->Object();
    view->mScrollRect = scroll;
    view->webGL = config.GetBool("map_view.web_gl", false);
    view->minZoom = static_cast<float>(config.GetDouble("map_view.min_zoom", 0.5));
    view->maxZoom = static_cast<float>(config.GetDouble("map_view.max_zoom", 2.0));
    view->zoomStep = static_cast<float>(config.GetDouble("map_view.zoom_step", 0.1));
    Ref<MapViewManager> viewRef(view);

    // The switch starts at y 46, 8 units under the coin strip that MiningHudBuilder places at y 8
    // with height 30.
    Toggle* free =
        UiFactory::Switch(mapArea, "FreeScrollToggle",
                          config.GetString("map_view.free_scroll", "Free scroll"), {8, 46, 150, 34});
    view->freeScrollSwitch = free;
    free->onValueChanged.AddPersistentListener([viewRef](bool on) {
        if (MapViewManager* v = viewRef.Get())
            v->MapScrollControl(on);
    });
    // Canvas width less a margin of 16 and the button's width of 52 gives x = 472. The first
    // button ends at 250 + 52 = 302, which leaves a gap of 8 before the second at 310.
    const float x = 540.0f - 16 - 52;
    Button* in = UiFactory::MakeButton(mapArea, "ZoomInButton", "+", {x, 250, 52, 52}, UiTheme::neutral);
    Button* out = UiFactory::MakeButton(mapArea, "ZoomOutButton", "-", {x, 310, 52, 52}, UiTheme::neutral);
    Bound(in, [viewRef] {
        if (MapViewManager* v = viewRef.Get())
            v->ZoomBy(1);
    });
    Bound(out, [viewRef] {
        if (MapViewManager* v = viewRef.Get())
            v->ZoomBy(-1);
    });
    BuildFocus(mapArea, services, web);
    BuildTutorial(*mapArea.Parent(), services);
}

// The marker rings the place where the view brings the mining pixel (the
// centring point, above the map's centre); the button takes the view there.
void MapViewBuilder::BuildFocus(GameObject& mapArea, SceneServices& services, WebSystem& web) {
    // The size is read once, here, so the map area must already have its final size. With a width
    // of 540 the centre is 270 and the ring's left edge 270 - 38 = 232.
    Vector2 area = mapArea.Transform().Size();
    const float ring = 76.0f;
    float centreX = area.x / 2;
    float centreY = area.y / 2 - MapViewManager::restAbove;
    GameObject* marker =
        UiFactory::Place(mapArea, "MapFocus", {centreX - ring / 2, centreY - ring / 2, ring, ring});
    auto* image = marker->AddComponent<Image>();
    image->sprite = "JoystickBase";
    image->color = UiTheme::warning;
    // The ring lies over the map's cells, so it must let taps through to them.
    image->raycastTarget = false;
    marker->SetActive(false);

    // x is 540 - 16 - 112 = 412, so the right edge falls at 524, in line with the zoom buttons.
    Button* button =
        UiFactory::MakeButton(mapArea, "FocusButton", services.config.GetString("map_view.focus", "My pixel"),
                              {540.0f - 16 - 112, 432, 112, 44}, UiTheme::warning);
    auto* held = button->Object().AddComponent<MapFocusButton>();
    Ref<WebSystem> webRef(&web);
    Bound(button, [webRef] {
        if (WebSystem* w = webRef.Get())
            w->FocusOnCurrentMining();
    });
    button->Object().SetActive(false);

    // The manager gets an object of its own because the marker and the button both start inactive;
    // on either of them it would be inactive too.
    auto* focus = GameObject::Create("PixelFocusManager", &mapArea)->AddComponent<PixelFocusManager>();
    focus->mapFocus = marker;
    focus->mapFocusBtn = held;
    focus->application = &services.application;
    focus->speed = static_cast<float>(services.config.GetDouble("map_view.focus_speed", 1.5));
}

// The tutorial component lives on its own object under root, apart from the panel it controls, so
// hiding the panel leaves the component active. Without a "UI" child the panel goes straight under
// root.
void MapViewBuilder::BuildTutorial(GameObject& root, SceneServices& services) {
    const Config& config = services.config;
    GameObject* layer = root.FindChild("UI");
    if (!layer)
        layer = &root;
    GameObject* panel = UiFactory::Modal(*layer, "TutorialPanel", 460, 560);
    GameObject* card = panel->FindChild("Card");
    auto* tutorial = GameObject::Create("MapDemoTutorial", &root)->AddComponent<MapDemoTutorial>();
    tutorial->demoTutorialUI = panel;
    tutorial->encryptedPrefs = &services.encryptedPrefs;
    for (int i = 0; i < tutorialPages; ++i) {
        const Page& page = pages[i];
        // Setting keys and object names count from 1 while the array counts from 0: i = 0 reads
        // "tutorial.page1_title" and i = 4 reads "tutorial.page5_title".
        std::string key = "tutorial.page" + std::to_string(i + 1);
        GameObject* object = UiFactory::Place(*card, "Page" + std::to_string(i + 1), {0, 0, 460, 400});
        GameObject* picture = UiFactory::Place(*object, "Picture", {40, 28, 380, 190});
        UiFactory::Panel(*picture, UiTheme::track)->raycastTarget = false;
        // The icons stand at x 28, 140 and 252. A null entry is skipped but k still advances, so
        // the second page keeps its two icons on the left and the third place free.
        for (int k = 0; k < 3; ++k) {
            if (!page.icons[k])
                continue;
            auto* icon =
                UiFactory::Place(*picture, "Icon", {28.0f + k * 112.0f, 43, 104, 104})->AddComponent<Image>();
            icon->sprite = page.icons[k];
            icon->preserveAspect = true;
            icon->raycastTarget = false;
        }
        UiFactory::Label(*object, "Title", config.GetString(key + "_title", page.title), {28, 236, 404, 44},
                         UiTheme::titleSize, UiTheme::text, Align::MiddleCenter, true);
        UiFactory::Label(*object, "Text", config.GetString(key + "_text", page.text), {36, 286, 388, 100},
                         UiTheme::bodySize, UiTheme::muted, Align::UpperCenter);
        // All pages share one rectangle, so just the first starts active. demoImages receives them
        // in page order.
        object->SetActive(i == 0);
        tutorial->demoImages.emplace_back(object);
    }
    Button* prevView = UiFactory::MakeButton(*card, "PrevArrow", "<", {8, 98, 36, 56}, UiTheme::neutral);
    Button* nextView = UiFactory::MakeButton(*card, "NextArrow", ">", {416, 98, 36, 56}, UiTheme::neutral);
    // The starting text repeats the page count as a literal; change it together with
    // tutorialPages.
    tutorial->currentImageText = UiFactory::Label(*card, "PageText", "1/5", {180, 404, 100, 30},
                                                  UiTheme::smallSize, UiTheme::muted, Align::MiddleCenter);
    Button* skip = UiFactory::MakeButton(*card, "SkipButton", config.GetString("tutorial.skip", "Skip"),
                                         {28, 470, 190, 60}, UiTheme::neutral);
    Button* next = UiFactory::MakeButton(*card, "NextButton", config.GetString("tutorial.next", "Next"),
                                         {242, 470, 190, 60}, UiTheme::accent);
    // Occupies the same rectangle as the Next button, so the two must not be active together; this
    // one starts hidden.
    Button* complete =
        UiFactory::MakeButton(*card, "CompleteButton", config.GetString("tutorial.complete", "Start mining"),
                              {242, 470, 190, 60}, UiTheme::success);
    complete->Object().SetActive(false);
    // Of the card's buttons, Skip alone gets its listener in this function. The others are handed
    // over without one.
    tutorial->nextBtn = next;
    tutorial->nextBtnView = nextView;
    tutorial->prevBtnView = prevView;
    tutorial->completeBtn = &complete->Object();
    tutorial->skipBtn = &skip->Object();
    // Skipping counts as seen: the tutorial does not come back at the next start.
    Ref<MapDemoTutorial> ref(tutorial);
    Bound(skip, [ref] {
        if (MapDemoTutorial* t = ref.Get())
            t->FinishDemoTutorial();
    });
    // Under everything else of the UI layer: the loading overlay covers it
    // until the map is there, panels, notices and popups show over it.
    panel->SetAsFirstSibling();
}

} // namespace pixora
