/*
 * Sends the map tool's create and deactivate requests from the values held in createMapData and
 * mapIdDelete. Either press first reads the fields back into those values, then posts them, and
 * the outcome reaches onResult as a notice. Both presses read all the fields, so a text that is no
 * whole number in one of the number fields stops either request.
 */
#include "map/MapsManager.h"

#include "engine/Log.h"
#include "engine/ui/InputField.h"
#include "protocol/EndpointTable.h"
#include "protocol/FailurePath.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/MapDeleteId.h"

#include <charconv>

namespace pixora {
namespace {

constexpr int createEndpoint = 10;
constexpr int deactivateEndpoint = 11;

} // namespace

void MapsManager::Start() {
    ShowValues();
}

void MapsManager::ShowValues() {
    auto show = [](const Ref<InputField>& field, const std::string& value) {
        if (InputField* f = field.Get())
            f->SetTextWithoutNotify(value);
    };
    show(nameField, createMapData.name);
    show(rowsField, std::to_string(createMapData.x_size));
    show(columnsField, std::to_string(createMapData.y_size));
    show(usersField, std::to_string(createMapData.users));
    show(deleteIdField, std::to_string(mapIdDelete));
}

void MapsManager::Tell(const std::string& notice, bool changed) {
    if (onResult)
        onResult(notice, changed);
}

bool MapsManager::ReadNumber(const Ref<InputField>& field, const char* what, int32_t& out) {
    InputField* f = field.Get();
    // A field the scene does not give is no error: the value already held stays in use.
    if (!f)
        return true;
    const std::string& text = f->GetText();
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first character that is no digit, so it must also have reached the end
    // of the text. "12a" and an empty text are refused, and so is 3000000000, which does not fit
    // 32 bits; out then keeps its value.
    if (ec != std::errc() || end != text.data() + text.size()) {
        Tell(std::string(what) + " must be a whole number!", false);
        return false;
    }
    out = value;
    return true;
}

bool MapsManager::ReadFields() {
    CreateMapBody values = createMapData;
    if (InputField* f = nameField.Get())
        values.name = f->GetText();
    // The map id is read last because it goes straight into its member, while the other values go
    // into the copy. A bad text in whichever field thus leaves all the held values as they were.
    if (!ReadNumber(rowsField, "Rows", values.x_size) ||
        !ReadNumber(columnsField, "Cells per row", values.y_size) ||
        !ReadNumber(usersField, "Users", values.users) || !ReadNumber(deleteIdField, "Map id", mapIdDelete))
        return false;
    createMapData = values;
    return true;
}

void MapsManager::CreateNewMap() {
    if (!requests || !endpoints || !ReadFields())
        return;
    auto options = EndpointTable::Options(createEndpoint, *endpoints);
    if (!options)
        return;
    options->Body(createMapData);
    Ref<MapsManager> self(this);
    // Copied for the notice, as createMapData may change before the answer arrives.
    std::string name = createMapData.name;
    requests->Post<CreateMapBody>(
        std::move(*options), AliveToken(),
        [self, name](std::shared_ptr<CreateMapBody>) {
            if (MapsManager* m = self.Get())
                m->Tell("Map " + name + " created!", true);
        },
        [self](const RequestError& error) {
            // Called ahead of the check, so handling the failure does not depend on the tool still
            // existing.
            std::string detail = FailurePath::Begin(error);
            if (MapsManager* m = self.Get())
                m->Tell(detail + "!", false);
        });
}

void MapsManager::DeactivateMap() {
    if (!requests || !endpoints || !ReadFields())
        return;
    auto options = EndpointTable::Options(deactivateEndpoint, *endpoints);
    if (!options)
        return;
    options->Body(MapDeleteId{mapIdDelete});
    Ref<MapsManager> self(this);
    // The notice needs its own copy, because success sets mapIdDelete to 0 before the text is
    // built.
    int32_t id = mapIdDelete;
    requests->Post<MapDeleteId>(
        std::move(*options), AliveToken(),
        [self, id](std::shared_ptr<MapDeleteId>) {
            MapsManager* m = self.Get();
            if (!m)
                return;
            m->mapIdDelete = 0;
            // The field must show the 0 as well: the next press reads it back and would otherwise
            // restore the old id.
            m->ShowValues();
            m->Tell("Map " + std::to_string(id) + " deactivated!", true);
        },
        [self](const RequestError& error) {
            std::string detail = FailurePath::Begin(error, FailureLog::ErrorWithDetail);
            if (MapsManager* m = self.Get())
                m->Tell(detail + "!", false);
        });
}

} // namespace pixora
