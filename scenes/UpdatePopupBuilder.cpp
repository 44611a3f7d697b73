/*
 * Adds the report and store component to a window and fills it from the settings and the scene's
 * services. The component keeps plain pointers to the application, the device and the sender, so
 * these must outlive it.
 */
#include "scenes/UpdatePopupBuilder.h"

#include "engine/Config.h"
#include "engine/GameObject.h"
#include "scenes/SceneServices.h"
#include "scenes/SharedUi.h"
#include "ui/LoaderMainUpdatePopup.h"
#include "ui/ReportSender.h"

namespace pixora {

LoaderMainUpdatePopup& UpdatePopupBuilder::Attach(GameObject& window, GameObject& senderHost,
                                                  SceneServices& services) {
    const Config& config = services.config;
    auto* popup = window.AddComponent<LoaderMainUpdatePopup>();
    popup->reportChannels = SharedUi::ReportChannelsFrom(config);
    popup->reportActivateAfter = config.GetDouble("report.report_activate_after", 10.0);
    popup->androidAppUrl = config.GetString("links.android_store_url");
    // Without an iOS store link the site's address is used; the Android link has no such fallback.
    popup->appStoreAppUrl = config.GetString("links.ios_store_url", config.GetString("links.site_url"));
    popup->application = &services.application;
    popup->device = &services.device;
    popup->reportSender = &SharedUi::ReportSenderOn(senderHost, services);
    return *popup;
}

} // namespace pixora
