/*
 * Drives the interface's event handling with simulated pointers, fingers and keys in a world
 * without a window. Each test builds widgets in the scene, feeds input through HeadlessWorld or
 * directly into the EventSystem, and then looks at listener calls and widget state. Input sent
 * directly to the EventSystem is followed by StepFrames before its results are checked, while the
 * world's own helpers need no extra step. Positions are the same in screen and world units, so the
 * numbers given to a button can be used to hit it. Focus, clipboard and pressed keys belong to the
 * one EventSystem and carry over between steps of a test.
 */
#include "engine/ui/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/support/HeadlessWorld.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

// Every test gets a new world with an empty scene S. Objects created without a parent land in that
// scene, which is why lookups use paths such as "S/B".
class EventSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.LoadScene("S", [](Scene&) {});
    }
    // A 100 x 60 button centred at (x, y) in world units.
    Button* MakeButton(const char* name, float x, float y, GameObject* parent = nullptr) {
        // The size comes before the position, and the centre is what the position sets: at x = 270
        // the button spans 220 to 320.
        GameObject* o = GameObject::Create(name, parent);
        o->Transform().SetSizeDelta({100, 60});
        o->Transform().SetPosition({x, y, 0});
        o->AddComponent<Image>();
        return o->AddComponent<Button>();
    }
    EventSystem& Events() { return world.GetEngine().Events(); }
    HeadlessWorld world;
};

TEST_F(EventSystemTest, ClickGoesToTheTopmostTargetAndBubblesUp) {
    int under = 0, over = 0;
    // Under spans x 220 to 320 and Over 240 to 340. They overlap at Under's centre, and Over,
    // created later, lies on top.
    MakeButton("Under", 270, 480)->onClick.AddListener([&] { ++under; });
    Button* top = MakeButton("Over", 290, 480);
    top->onClick.AddListener([&] { ++over; });
    // A label on the button takes the hit; the click reaches the button.
    GameObject* label = GameObject::Create("Label", &top->Object());
    label->AddComponent<Text>();
    EXPECT_TRUE(world.Click("S/Over/Label"));
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    // The part of Under that Over does not cover is Under's.
    world.PointerDown(225, 480);
    // x = 225 is left of Over's edge at 240, so only Under can be hit.
    world.PointerUp(225, 480);
    EXPECT_EQ(under, 1);
    // Where Over covers Under's centre, Click refuses to pretend.
    EXPECT_FALSE(world.Click("S/Under"));
    // Hidden or non-interactable widgets take no click.
    top->SetInteractable(false);
    // The result is ignored, since only the unchanged count of Over matters; a button that is not
    // interactable must not run its listeners.
    world.Click("S/Over");
    top->Object().SetActive(false);
    EXPECT_FALSE(world.Click("S/Over"));
    EXPECT_EQ(over, 1);
    // Hiding Over uncovers Under's centre, so the click refused earlier now goes through.
    EXPECT_TRUE(world.Click("S/Under"));
    EXPECT_EQ(under, 2);
}

TEST_F(EventSystemTest, ClickNeedsTheReleaseOverTheSameWidget) {
    int clicks = 0;
    MakeButton("B", 270, 480)->onClick.AddListener([&] { ++clicks; });
    world.PointerDown(270, 480);
    // The release point lies outside the button, which covers x 220 to 320 and y 450 to 510.
    world.PointerUp(100, 100);
    EXPECT_EQ(clicks, 0);
    // The release is reported even though it made no click, and the flag lasts until the next
    // frame.
    EXPECT_TRUE(Events().PrimaryPointerReleasedThisFrame());
    world.StepFrames(1);
    EXPECT_FALSE(Events().PrimaryPointerReleasedThisFrame());
}

TEST_F(EventSystemTest, HandlersCanBeRemovedButTemplateWiringStays) {
    Button* b = MakeButton("B", 270, 480);
    std::vector<std::string> calls;
    // Persistent listeners form a separate group that RemoveAllListeners leaves alone.
    b->onClick.AddPersistentListener([&] { calls.push_back("template"); });
    int id = b->onClick.AddListener([&] { calls.push_back("one"); });
    b->onClick.AddListener([&] { calls.push_back("two"); });
    b->onClick.RemoveListener(id);
    // Press runs the listeners directly, so no pointer or hit test is involved.
    b->Press();
    b->onClick.RemoveAllListeners();
    b->Press();
    // The first press gives "template" and "two", as "one" was removed by its id; the second gives
    // just "template".
    EXPECT_EQ(calls, (std::vector<std::string>{"template", "two", "template"}));
}

TEST_F(EventSystemTest, DestroyingAnObjectInsideItsOwnClickHandlerIsSafe) {
    Button* b = MakeButton("B", 270, 480);
    int after = 0;
    // The button pointer is captured by value and used before the object goes. The listener list
    // must outlive this call, because a second handler is still waiting in it.
    b->onClick.AddListener([b] { b->Object().Destroy(); });
    b->onClick.AddListener([&] { ++after; }); // the remaining handlers still run
    EXPECT_TRUE(world.Click("S/B"));
    EXPECT_EQ(after, 1);
    EXPECT_EQ(world.Find("S/B"), nullptr);
    // Further frames would bring out any reference to the destroyed button still held by the event
    // system.
    world.StepFrames(2);
}

TEST_F(EventSystemTest, DraggingAScrollViewMovesContentAndCancelsTheClick) {
    GameObject* view = GameObject::Create("View");
    view->Transform().SetSizeDelta({540, 960});
    view->AddComponent<Image>();
    auto* scroll = view->AddComponent<ScrollView>();
    GameObject* content = GameObject::Create("Content", view);
    scroll->content = content;
    // With vertical movement off, the drag by (100, 50) below may shift the content by (100, 0)
    // only.
    scroll->vertical = false;
    int clicks = 0;
    // The cell is a child of the content, so it moves along with it, and a press on it can turn
    // into a drag of the view.
    MakeButton("Cell", 270, 480, content)->onClick.AddListener([&] { ++clicks; });
    Vector2 before = content->Transform().AnchoredPosition();
    // The press starts on the cell, so without the drag taking over, the release could count as a
    // click.
    world.Drag(270, 480, 370, 530);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(content->Transform().AnchoredPosition(), (before + Vector2{100, 0}));
    // A small wobble below the drag threshold is still a click.
    world.Drag(270, 480, 274, 480);
    EXPECT_EQ(clicks, 0); // the cell moved 100 units away
    // The cell now spans x 320 to 420, so this press hits it, and a move of 4 units stays below
    // the threshold.
    world.Drag(370, 480, 374, 480);
    EXPECT_EQ(clicks, 1);
}

// Over a target that nothing drags (a locked map), a swipe past the slop and
// any finger of a pinch are not clicks; a tap with a small wobble is.
TEST_F(EventSystemTest, ASwipeOrAPinchIsNeverAClick) {
    int clicks = 0;
    Button* wide = MakeButton("Wide", 270, 480);
    // The button covers x 20 to 520 and y 280 to 680, so every press and release in the table
    // falls on it. A missing click is therefore due to the gesture and not to a release elsewhere.
    wide->Object().Transform().SetSizeDelta({500, 400});
    wide->onClick.AddListener([&] { ++clicks; });
    struct Case {
        const char* name;
        Vector2 lift; // where the finger lifts, from (270, 480)
        bool second;  // a second finger comes down and lifts meanwhile
        int clicks;
    };
    // The wobble of (6, 5) is about 7.8 units long and still a tap. In the last row the first
    // finger stays put, so the second finger alone has to prevent the click.
    const Case cases[] = {
        {"tap", {0, 0}, false, 1},     {"wobble below the slop", {6, 5}, false, 1},
        {"swipe", {0, 120}, false, 0}, {"swipe back to the press point", {0, 0}, false, 0},
        {"pinch", {-30, 0}, true, 0},  {"pinch without moving", {0, 0}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        Events().TouchBegin(0, {270, 480});
        world.StepFrames(1);
        if (c.second) {
            // The second finger lands while the first is still down and moves 20 units before
            // either lifts.
            Events().TouchBegin(1, {320, 480});
            Events().TouchMove(1, {340, 480});
            world.StepFrames(1);
        }
        if (std::string_view(c.name) == "swipe back to the press point") {
            // The finger goes 80 units away and is seen there for a frame before it returns. Its
            // final offset is zero, so a check of the end point alone would wrongly call this a
            // tap.
            Events().TouchMove(0, {270, 560});
            world.StepFrames(1);
        }
        Events().TouchMove(0, Vector2{270, 480} + c.lift);
        world.StepFrames(1);
        Events().TouchEnd(0, Vector2{270, 480} + c.lift);
        if (c.second)
            Events().TouchEnd(1, {340, 480});
        world.StepFrames(1);
        EXPECT_EQ(clicks, c.clicks);
    }
    // The mouse keeps the same slop.
    clicks = 0;
    // 80 units is past the slop, and y = 400 is still on the button.
    world.Drag(270, 480, 270, 400);
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, TouchesAndPointerOverInterface) {
    MakeButton("B", 270, 480);
    Events().TouchBegin(0, {270, 480});
    Events().TouchBegin(1, {10, 10});
    // Both touches start before the same frame, so both can be read together afterwards.
    world.StepFrames(1);
    ASSERT_EQ(Events().TouchCount(), 2);
    EXPECT_EQ(Events().GetTouch(1).position, (Vector2{10, 10}));
    EXPECT_EQ(Events().GetTouch(0).phase, Touch::Phase::Began);
    EXPECT_TRUE(Events().IsPointerOverUi()); // the first finger is the primary pointer
    Events().TouchMove(1, {20, 15});
    world.StepFrames(1);
    // The movement is measured from the previous position: (20, 15) minus (10, 10) is (10, 5).
    EXPECT_EQ(Events().GetTouch(1).deltaPosition, (Vector2{10, 5}));
    // A finger that sent nothing this frame stays in the list and changes from Began to
    // Stationary.
    EXPECT_EQ(Events().GetTouch(0).phase, Touch::Phase::Stationary);
    Events().TouchEnd(0, {270, 480});
    world.StepFrames(1);
    // A lifted finger can still be read for one frame as Ended, so game code can notice the
    // release; the next frame removes it.
    EXPECT_EQ(Events().GetTouch(0).phase, Touch::Phase::Ended);
    world.StepFrames(1);
    EXPECT_EQ(Events().TouchCount(), 1);
    // The mouse position is far from the button, so the answer no longer reflects the finger that
    // was on it.
    world.PointerDown(5, 5);
    EXPECT_FALSE(Events().IsPointerOverUi());
    EXPECT_EQ(Events().ScreenToWorldPoint({12, 34, 0}), (Vector3{12, 34, 0}));
}

// Ctrl+A selects the whole text, which the next typing replaces; copy and
// paste go through the clipboard (one line); a password is never copied.
TEST_F(EventSystemTest, SelectAllCopyCutAndPaste) {
    // Each field gets its own text child, because what is shown can differ from what the field
    // holds, as with a password.
    auto makeField = [&](const char* name, float y, InputField::ContentType type) {
        GameObject* o = GameObject::Create(name);
        o->Transform().SetSizeDelta({300, 50});
        o->Transform().SetPosition({270, y, 0});
        o->AddComponent<Image>();
        auto* f = o->AddComponent<InputField>();
        f->contentType = type;
        f->textComponent = GameObject::Create("Text", o)->AddComponent<Text>();
        return f;
    };
    InputField* name = makeField("Name", 600, InputField::ContentType::Standard);
    InputField* pass = makeField("Pass", 400, InputField::ContentType::Password);
    // Type focuses the field at the given path, and an empty path later means the field that
    // already has the focus.
    world.Type("S/Name", "alice");
    for (Key key : {Key::SelectAll, Key::Copy})
        world.PressKey(key);
    EXPECT_EQ(Events().ClipboardText(), "alice");
    // Copy leaves the selection in place, so these three letters replace all of "alice" instead of
    // following it.
    world.Type("", "bob");
    EXPECT_EQ(name->GetText(), "bob") << "typing replaces the selection";
    // Home puts the caret at the start, so the pasted "alice" lands in front of "bob".
    world.PressKey(Key::Home);
    world.PressKey(Key::Paste);
    EXPECT_EQ(name->GetText(), "alicebob");
    world.PressKey(Key::SelectAll);
    world.PressKey(Key::Cut);
    EXPECT_EQ(name->GetText(), "");
    EXPECT_EQ(Events().ClipboardText(), "alicebob");
    // The field is empty after the cut, so the result shows the conversion alone: the line feed
    // becomes a space and the final carriage return leaves nothing behind. The clipboard itself
    // keeps the raw text.
    Events().SetClipboardText("two\nlines\r");
    world.PressKey(Key::Paste);
    EXPECT_EQ(name->GetText(), "two lines");

    world.Type("S/Pass", "secret");
    world.PressKey(Key::SelectAll);
    world.PressKey(Key::Copy);
    // Cut on a password must also leave the field as it is, or the text would be lost without
    // having been copied.
    world.PressKey(Key::Cut);
    EXPECT_EQ(Events().ClipboardText(), "two\nlines\r") << "a password never reaches the clipboard";
    EXPECT_EQ(pass->GetText(), "secret");
    // The selection outlived the refused copy and cut, so one Backspace clears all six characters.
    world.PressKey(Key::Backspace);
    EXPECT_EQ(pass->GetText(), "") << "the selection goes at once";
    EXPECT_FALSE(Events().KeyPressedThisFrame(Key::SelectAll));
}

TEST_F(EventSystemTest, KeyboardEditsTheFocusedFieldTabMovesEnterEnds) {
    auto makeField = [&](const char* name, float y, const char* hint) {
        GameObject* o = GameObject::Create(name);
        o->Transform().SetSizeDelta({300, 50});
        o->Transform().SetPosition({270, y, 0});
        o->AddComponent<Image>();
        auto* f = o->AddComponent<InputField>();
        GameObject* label = GameObject::Create("Text", o);
        f->textComponent = label->AddComponent<Text>();
        GameObject* ph = GameObject::Create("Placeholder", o);
        f->placeholder = ph->AddComponent<Text>();
        f->placeholder->text = hint;
        return f;
    };
    InputField* user = makeField("User", 600, "Username");
    InputField* pass = makeField("Pass", 500, "Password");
    pass->contentType = InputField::ContentType::Password;
    std::vector<std::string> ended;
    // All four listeners write to one list, so the order of submit and end events across both
    // fields can be compared in one go.
    user->onEndEdit.AddListener([&](const std::string& t) { ended.push_back("user " + t); });
    pass->onEndEdit.AddListener([&](const std::string& t) { ended.push_back("pass " + t); });
    pass->onSubmit.AddListener([&](const std::string& t) { ended.push_back("pass submit " + t); });
    user->onSubmit.AddListener([&](const std::string& t) { ended.push_back("user submit " + t); });

    // The last letter takes two bytes in UTF-8. Backspace has to remove both to leave "ann";
    // removing one would leave broken text.
    EXPECT_TRUE(world.Type("S/User", "ann\xc3\xa9"));
    Events().KeyPress(Key::Backspace);
    // The whole sequence is sent before a single StepFrames. Order alone decides who gets what:
    // Tab moves the focus to the password field, and Enter drops it before the last text arrives.
    Events().KeyPress(Key::Tab);
    Events().TextInput("s3cret");
    Events().KeyPress(Key::Enter);
    Events().TextInput("lost"); // nothing focused
    world.StepFrames(1);
    EXPECT_EQ(user->GetText(), "ann");
    EXPECT_EQ(pass->GetText(), "s3cret");
    // One star is shown for each of the six characters, while GetText still returns the real text.
    EXPECT_EQ(pass->textComponent->text, "******");
    // A placeholder is hidden as soon as its field holds text.
    EXPECT_FALSE(pass->placeholder->Enabled());
    EXPECT_FALSE(user->placeholder->Enabled());
    // Tab ends an edit without submitting; Enter submits first, then ends it.
    EXPECT_EQ(ended, (std::vector<std::string>{"user ann", "pass submit s3cret", "pass s3cret"}));
    EXPECT_EQ(Events().Focused(), nullptr);
    // Escape ends without submitting; a submit handler that moves the focus keeps it there.
    ended.clear();
    world.Click("S/User");
    world.PressKey(Key::Escape);
    // The earlier submit listener is still registered, so "user submit ann" is recorded before the
    // focus moves. Ending the user's edit afterwards must not clear the focus that was just given
    // to the password field.
    int moved = user->onSubmit.AddListener([&](const std::string&) { Events().SetFocus(pass); });
    world.Click("S/User");
    world.PressKey(Key::Enter);
    user->onSubmit.RemoveListener(moved);
    EXPECT_EQ(ended, (std::vector<std::string>{"user ann", "user submit ann", "user ann"}));
    EXPECT_EQ(Events().Focused(), pass);
    // A submit handler may remove its own field (a sign-in screen closing).
    InputField* once = makeField("Once", 300, "Code");
    // Enter submits first and ends the edit afterwards, so by then the field may be gone. The
    // event system has to cope with that and finish with no focus.
    once->onSubmit.AddListener([once](const std::string&) { once->Object().Destroy(); });
    world.Type("S/Once", "42");
    world.PressKey(Key::Enter);
    EXPECT_EQ(world.Find("S/Once"), nullptr);
    EXPECT_EQ(Events().Focused(), nullptr);
    ended.clear();
    // Bytes that are not UTF-8 change nothing.
    world.Type("S/User", "\xff\xfe");
    EXPECT_EQ(user->GetText(), "ann");
    EXPECT_TRUE(world.Log().Contains("not valid UTF-8"));
    // A key a focused field takes is not the game's; without a focus it is,
    // for the frame it came in.
    world.PressKey(Key::Up);
    EXPECT_FALSE(Events().KeyPressedThisFrame(Key::Up));
    Events().SetFocus(nullptr);
    world.PressKey(Key::W);
    // With no focus the key reaches the game, and the next StepFrames clears it again.
    EXPECT_TRUE(Events().KeyPressedThisFrame(Key::W));
    EXPECT_FALSE(Events().KeyPressedThisFrame(Key::Up));
    world.StepFrames(1);
    EXPECT_FALSE(Events().KeyPressedThisFrame(Key::W));
}

// Esc closes what is on top: a menu's close button under a question loses to
// the question's "No"; a message without "No" closes through its "Yes".
TEST_F(EventSystemTest, EscapePressesTheTopmostClosingButton) {
    std::vector<std::string> pressed;
    // The menu is created before the popup, so the popup lies above it and is asked first.
    GameObject* menu = GameObject::Create("Menu");
    MakeButton("CloseButton", 270, 100, menu)->onClick.AddListener([&] { pressed.push_back("menu close"); });
    GameObject* popup = GameObject::Create("Popup");
    // The three buttons are built alike, so apart from position only their names tell which one
    // closes, declines or accepts.
    Button* no = MakeButton("NoButton", 200, 480, popup);
    no->onClick.AddListener([&] { pressed.push_back("no"); });
    MakeButton("YesButton", 340, 480, popup)->onClick.AddListener([&] { pressed.push_back("yes"); });

    world.PressKey(Key::Escape);
    // Each step hides the button or panel that just answered, so the next Escape has to find the
    // next candidate: "No", then "Yes", then the menu's close button.
    no->Object().SetActive(false);
    world.PressKey(Key::Escape);
    popup->SetActive(false);
    world.PressKey(Key::Escape);
    EXPECT_FALSE(Events().KeyPressedThisFrame(Key::Escape)) << "a pressed button takes the key";
    menu->SetActive(false);
    // With both panels hidden no button may answer, so the key passes to the game and the list
    // stays at three entries.
    world.PressKey(Key::Escape);
    EXPECT_TRUE(Events().KeyPressedThisFrame(Key::Escape)) << "nothing to close: the game's key";
    EXPECT_EQ(pressed, (std::vector<std::string>{"no", "yes", "menu close"}));
}

TEST_F(EventSystemTest, ToggleFlipsOnClickAndReportsTheChange) {
    GameObject* o = GameObject::Create("T");
    o->Transform().SetSizeDelta({60, 60});
    o->AddComponent<Image>();
    auto* toggle = o->AddComponent<Toggle>();
    GameObject* mark = GameObject::Create("Check", o);
    // The mark is switched on and off with the toggle, so its active state mirrors IsOn.
    toggle->graphic = mark;
    // This sets a known starting state without raising an event, so the first click is a change
    // from off to on.
    toggle->SetIsOnWithoutNotify(false);
    std::vector<bool> changes;
    toggle->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
    world.Click("S/T");
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(mark->ActiveSelf());
    toggle->SetIsOn(true); // unchanged: no event
    world.Click("S/T");
    // Two clicks and one redundant SetIsOn give exactly two entries, each holding the new state
    // and not the old one.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(mark->ActiveSelf());
}

} // namespace
} // namespace pixora
