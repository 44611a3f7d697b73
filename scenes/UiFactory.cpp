/*
 * Turns short layout descriptions into child objects with images, texts and controls on them.
 * Place pins a child to a fixed box and Stretch ties it to its parent's size; the composite
 * widgets are put together from these two and from Panel, Fill and AddText. The new objects hang
 * under the given parent, and the returned pointer lets the caller adjust the widget or wire its
 * events.
 */
#include "scenes/UiFactory.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "scenes/UiTheme.h"

namespace pixora {

GameObject* UiFactory::Place(GameObject& parent, std::string_view name, Box box) {
    GameObject* o = GameObject::Create(name, &parent);
    RectTransform& t = o->Transform();
    // Anchor and pivot both sit at the top-left corner, where y grows upwards, so the downward y
    // of the box is negated. A box {40, 300, 460, 408} gets position (40, -300) and covers 300 to
    // 708 below the parent's top.
    t.SetAnchors({0, 1}, {0, 1});
    t.SetPivot({0, 1});
    t.SetSizeDelta({box.width, box.height});
    t.SetAnchoredPosition({box.x, -box.y});
    return o;
}

GameObject* UiFactory::Stretch(GameObject& parent, std::string_view name, float margin) {
    GameObject* o = GameObject::Create(name, &parent);
    RectTransform& t = o->Transform();
    t.SetAnchors({0, 0}, {1, 1});
    // With the anchors on opposite corners the size is relative to the parent, so a negative value
    // shrinks it. Margin 6 in a 404 by 60 button gives -12 each way, which is 392 by 48.
    t.SetSizeDelta({-2 * margin, -2 * margin});
    t.SetAnchoredPosition({0, 0});
    return o;
}

Image* UiFactory::Panel(GameObject& object, Color color) {
    auto* image = object.AddComponent<Image>();
    image->sprite = "Panel";
    image->color = color;
    return image;
}

Image* UiFactory::Fill(GameObject& object, Color color) {
    auto* image = object.AddComponent<Image>();
    image->color = color;
    return image;
}

Image* UiFactory::Bar(GameObject& parent, std::string_view name, Box box, Color fill, Color track) {
    GameObject* back = Place(parent, name, box);
    Panel(*back, track)->raycastTarget = false;
    // The fill spans the whole track, and the part shown depends on its fill amount. That is not
    // set here, so the caller gives the starting value, as UpdateScene does with 0.
    Image* bar = Panel(*Stretch(*back, "Fill"), fill);
    bar->raycastTarget = false;
    bar->fillMethod = Image::FillMethod::Horizontal;
    return bar;
}

Text* UiFactory::AddText(GameObject& object, std::string_view value, int size, Color color,
                         Text::Alignment alignment, bool bold) {
    auto* text = object.AddComponent<Text>();
    text->text = value;
    text->fontSize = size;
    text->color = color;
    text->alignment = alignment;
    text->bold = bold;
    // Labels never take clicks from the buttons and panels they sit on.
    text->raycastTarget = false;
    return text;
}

Text* UiFactory::Label(GameObject& parent, std::string_view name, std::string_view value, Box box, int size,
                       Color color, Text::Alignment alignment, bool bold) {
    return AddText(*Place(parent, name, box), value, size, color, alignment, bold);
}

Button* UiFactory::MakeButton(GameObject& parent, std::string_view name, std::string_view caption, Box box,
                              Color color) {
    GameObject* o = Place(parent, name, box);
    auto* face = o->AddComponent<Image>();
    face->sprite = "Button";
    face->color = color;
    auto* button = o->AddComponent<Button>();
    GameObject* label = Stretch(*o, "Label", 6);
    // The face sits above the sprite's lip: lift the caption with it.
    label->Transform().SetAnchoredPosition({0, 2});
    AddText(*label, caption, UiTheme::buttonSize, Color::White(), Text::Alignment::MiddleCenter, true);
    return button;
}

InputField* UiFactory::Field(GameObject& parent, std::string_view name, std::string_view placeholder, Box box,
                             InputField::ContentType type) {
    GameObject* o = Place(parent, name, box);
    auto* face = o->AddComponent<Image>();
    face->sprite = "InputField";
    face->color = UiTheme::fieldFace;
    auto* field = o->AddComponent<InputField>();
    field->contentType = type;
    field->characterLimit = 64;
    // Hint and value use the same margin and alignment, so typed text starts exactly where the
    // hint stood.
    Text* hint = AddText(*Stretch(*o, "Placeholder", 14), placeholder, UiTheme::bodySize, UiTheme::muted,
                         Text::Alignment::MiddleLeft);
    hint->wrap = false;
    Text* value =
        AddText(*Stretch(*o, "Text", 14), "", UiTheme::bodySize, UiTheme::text, Text::Alignment::MiddleLeft);
    value->wrap = false;
    field->placeholder = hint;
    field->textComponent = value;
    value->fit = false;
    return field;
}

GameObject* UiFactory::Modal(GameObject& parent, std::string_view name, float cardWidth, float cardHeight) {
    GameObject* layer = Stretch(parent, name);
    Fill(*layer, UiTheme::scrim);
    // Made without Place, which would pin the card to the top-left corner; only its size is set.
    // Callers find it by the name "Card".
    GameObject* card = GameObject::Create("Card", layer);
    card->Transform().SetSizeDelta({cardWidth, cardHeight});
    Panel(*card, UiTheme::surfaceRaised);
    // Starts hidden; callers can still add content to the card, and something has to activate the
    // layer to show it.
    layer->SetActive(false);
    return layer;
}

Toggle* UiFactory::Switch(GameObject& parent, std::string_view name, std::string_view caption, Box box) {
    GameObject* group = Place(parent, name, box);
    Panel(*group, UiTheme::scrim);
    // Centres the square in the row: with a height of 44 it starts at (44 - 24) / 2 = 10.
    GameObject* square = Place(*group, "Box", {6, (box.height - 24) / 2, 24, 24});
    square->AddComponent<Image>()->sprite = "InputField";
    auto* toggle = group->AddComponent<Toggle>();
    GameObject* mark = Stretch(*square, "Checkmark", 3);
    auto* tick = mark->AddComponent<Image>();
    tick->sprite = "Check";
    tick->color = UiTheme::accent;
    tick->raycastTarget = false;
    toggle->graphic = mark;
    mark->SetActive(false);
    // The caption starts at 6 + 24 + 6 = 36, past the square and its gaps, and ends 4 before the
    // right edge.
    Label(*group, "Label", caption, {36, 0, box.width - 40, box.height}, UiTheme::smallSize, UiTheme::text,
          Text::Alignment::MiddleLeft, true);
    return toggle;
}

} // namespace pixora
