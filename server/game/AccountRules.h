#pragma once

#include "server/game/GameError.h"
#include "server/game/GameSettings.h"

#include <optional>
#include <string>
#include <string_view>

namespace pixora::server {

// What an account's name, e-mail and password must be.
class AccountRules {
public:
    explicit AccountRules(const AccountSettings& settings) : settings(settings) {}

    // The key that makes names and addresses unique: ASCII letters folded to
    // lower case, so "Ann" and "ann" are one account.
    static std::string Key(std::string_view text);

    std::optional<GameError> CheckUsername(std::string_view name) const;
    std::optional<GameError> CheckPassword(std::string_view password) const;
    std::optional<GameError> CheckEmail(std::string_view email) const;

private:
    const AccountSettings& settings;
};

} // namespace pixora::server
