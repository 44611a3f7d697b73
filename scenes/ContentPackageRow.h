#pragma once

#include "scenes/UiFactory.h"

namespace pixora {

class GameObject;
class UiUtils;
struct SceneServices;

// A row for the optional content package of content.optional_package: its
// caption and, by the package's state, an install button, the install's
// progress, or an "Installed" button. No package set, or no content
// patcher: no row.
class ContentPackageRow {
public:
    static void Build(GameObject& parent, UiUtils& ui, SceneServices& services, UiFactory::Box box);
};

} // namespace pixora
