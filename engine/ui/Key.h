#pragma once

namespace pixora {

// Keys the interface reacts to; text itself arrives as text input. A key that
// no input field takes (the arrows and W, A, S, D while no field has the
// focus) is reported to game code for the frame (EventSystem::KeyPressedThisFrame).
// SelectAll, Copy, Cut and Paste are the editing commands (Ctrl+A, C, X, V).
enum class Key {
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    Tab,
    Enter,
    Escape,
    Up,
    Down,
    W,
    A,
    S,
    D,
    SelectAll,
    Copy,
    Cut,
    Paste
};

} // namespace pixora
