#pragma once

namespace pixora {

class GameObject;
class LoaderMainUpdatePopup;
struct SceneServices;

// The start-up scene's report and update actions on one of its windows: the
// report channels, the lock time and the store pages from the settings, and
// the sender of reports on senderHost (an object that stays active, so a mail
// on its way is seen through while the window is hidden).
//
//   LoaderMainUpdatePopup& popup = UpdatePopupBuilder::Attach(*errorWindow, root, services);
class UpdatePopupBuilder {
public:
    static LoaderMainUpdatePopup& Attach(GameObject& window, GameObject& senderHost, SceneServices& services);
};

} // namespace pixora
