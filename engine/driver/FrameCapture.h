#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace pixora {

class GameObject;

// Renders the tree under root into a PNG file; false with a reason when it
// cannot. The window layer provides it; the driver only calls it.
using FrameCapture =
    std::function<bool(GameObject& root, const std::filesystem::path& file, std::string& error)>;

} // namespace pixora
