#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "protocol/records/CreateMapBody.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pixora {

class InputField;
class RequestLayer;
struct EndpointConfig;

// The developers' map tool: creates a map and deactivates one on the server.
// Its values are the tool's settings; the tool's fields, when the scene gives
// them, show those values and let the developer change them before a press.
class MapsManager : public Behaviour {
public:
    // --- Set in the scene. ---
    RequestLayer* requests = nullptr;
    const EndpointConfig* endpoints = nullptr;
    // The map to create: name, rows, cells per row, users value.
    CreateMapBody createMapData;
    // The map to deactivate; 0 after a successful deactivation.
    int32_t mapIdDelete = 0;
    Ref<InputField> nameField;
    Ref<InputField> rowsField;
    Ref<InputField> columnsField;
    Ref<InputField> usersField;
    Ref<InputField> deleteIdField;
    // Told what became of a request ("Map created!", the server's refusal).
    std::function<void(const std::string& notice, bool changed)> onResult;

    void CreateNewMap();
    void DeactivateMap();
    // Shows the values in the fields.
    void ShowValues();

    void Start() override;

private:
    // Takes the fields' values; false (with a notice) when one is no number.
    bool ReadFields();
    bool ReadNumber(const Ref<InputField>& field, const char* what, int32_t& out);
    void Tell(const std::string& notice, bool changed);
};

} // namespace pixora
