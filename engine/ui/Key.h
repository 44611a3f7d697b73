#pragma once

namespace pixora {

// Keys the interface reacts to; text itself arrives as text input.
enum class Key { Backspace, Delete, Left, Right, Home, End, Tab, Enter, Escape };

} // namespace pixora
