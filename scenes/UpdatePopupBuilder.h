#pragma once

#include <string_view>

namespace pixora {

class GameObject;
class LoaderMainUpdatePopup;
struct SceneServices;

// The start-up scene's update popup: a message, the update button (quit for
// the store page) and the report button, whose caption is the text a report
// sends. Built hidden under parent (which stays active: it carries the
// reports' sender) as "UpdatePopup":
//
//   LoaderMainUpdatePopup& popup = UpdatePopupBuilder::Build(root, services, "A new version is out", error);
//   popup.Object().SetActive(true);
class UpdatePopupBuilder {
public:
    static LoaderMainUpdatePopup& Build(GameObject& parent, SceneServices& services, std::string_view message,
                                        std::string_view reportCaption);
};

} // namespace pixora
