#pragma once

#include <string_view>

namespace pixora {

class LoaderMainUpdatePopup;
class UiUtils;
struct SceneServices;

// The start-up scene's update popup: a message, the update button (quit for
// the store page) and the report button, whose caption is the text a report
// sends. Built hidden on the scene's UI layer as "UpdatePopup":
//
//   LoaderMainUpdatePopup& popup = UpdatePopupBuilder::Build(*ui, services, "A new version is out", error);
//   popup.Object().SetActive(true);
class UpdatePopupBuilder {
public:
    static LoaderMainUpdatePopup& Build(UiUtils& ui, SceneServices& services, std::string_view message,
                                        std::string_view reportCaption);
};

} // namespace pixora
