#include "scenes/UpdatePopupBuilder.h"

#include "engine/Config.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "scenes/SceneServices.h"
#include "scenes/SharedUi.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"
#include "ui/LoaderMainUpdatePopup.h"
#include "ui/ReportSender.h"

namespace pixora {

LoaderMainUpdatePopup& UpdatePopupBuilder::Build(GameObject& parent, SceneServices& services,
                                                 std::string_view message, std::string_view reportCaption) {
    const Config& config = services.config;
    GameObject* layer = UiFactory::Modal(parent, "UpdatePopup", 440, 380);
    GameObject* card = layer->FindChild("Card");
    auto* popup = layer->AddComponent<LoaderMainUpdatePopup>();
    popup->reportChannels = SharedUi::ReportChannelsFrom(config);
    popup->reportActivateAfter = config.GetDouble("report.report_activate_after", 10.0);
    popup->androidAppUrl = config.GetString("links.android_store_url");
    popup->appStoreAppUrl = config.GetString("links.ios_store_url", config.GetString("links.site_url"));
    popup->application = &services.application;
    popup->device = &services.device;
    popup->reportSender = &SharedUi::ReportSenderOn(parent, services);

    UiFactory::Label(*card, "Text", message, {28, 28, 384, 150}, UiTheme::bodySize, UiTheme::text,
                     Text::Alignment::MiddleCenter);
    Button* report =
        UiFactory::MakeButton(*card, "ReportButton", reportCaption, {28, 200, 384, 58}, UiTheme::neutral);
    Button* update = UiFactory::MakeButton(*card, "UpdateButton", config.GetString("texts.update", "Update"),
                                           {28, 290, 384, 58}, UiTheme::accent);
    Ref<LoaderMainUpdatePopup> ref(popup);
    Ref<Button> reportRef(report);
    report->onClick.AddPersistentListener([ref, reportRef] {
        if (LoaderMainUpdatePopup* p = ref.Get())
            p->ReportError(reportRef.Get());
    });
    update->onClick.AddPersistentListener([ref] {
        if (LoaderMainUpdatePopup* p = ref.Get())
            p->CloseAndUpdateMain();
    });
    return *popup;
}

} // namespace pixora
