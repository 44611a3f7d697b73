/*
 * Checks account input against the configured limits, and folds names and addresses into lookup
 * keys. Each check returns the first problem it meets as a ready error, or nothing when the input
 * passes. The settings are held by reference, so they must outlive this object.
 */
#include "server/game/AccountRules.h"

#include "protocol/records/EmailPattern.h"
#include "protocol/records/NameRule.h"
#include "protocol/records/Utf16Text.h"

namespace pixora::server {

// Bytes outside A to Z stay as they are, so UTF-8 sequences survive intact, but accented capitals
// are not folded: "É" and "é" give different keys.
std::string AccountRules::Key(std::string_view text) {
    std::string key(text);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

std::optional<GameError> AccountRules::CheckUsername(std::string_view name) const {
    size_t length = Utf16Text::Length(name);
    // Both limits are inclusive. They are cast to size_t and so must not be negative: -1 would
    // turn into the largest size and refuse every name.
    if (length < static_cast<size_t>(settings.minUsername))
        return GameError::BadInput("User name must have at least " + std::to_string(settings.minUsername) +
                                   " characters");
    if (length > static_cast<size_t>(settings.maxUsername))
        return GameError::BadInput("User name must have at most " + std::to_string(settings.maxUsername) +
                                   " characters");
    // Sign-in takes a name or an e-mail in one field; a name with "@" could
    // shadow someone's address.
    if (name.find('@') != std::string_view::npos)
        return GameError::BadInput("User name must not contain @");
    // Problem supplies the rest of the sentence, which is why it is appended to "User name ".
    if (std::optional<std::string> problem = NameRule::Problem(name))
        return GameError::BadInput("User name " + *problem);
    return std::nullopt;
}

std::optional<GameError> AccountRules::CheckPassword(std::string_view password) const {
    size_t length = Utf16Text::Length(password);
    if (length < static_cast<size_t>(settings.minPassword))
        return GameError::BadInput("Password must have at least " + std::to_string(settings.minPassword) +
                                   " characters");
    if (length > static_cast<size_t>(settings.maxPassword))
        return GameError::BadInput("Password must have at most " + std::to_string(settings.maxPassword) +
                                   " characters");
    return std::nullopt;
}

std::optional<GameError> AccountRules::CheckEmail(std::string_view email) const {
    if (!EmailPattern::Matches(email, static_cast<size_t>(settings.maxEmail)))
        return GameError::BadInput("E-mail address is not valid");
    return std::nullopt;
}

} // namespace pixora::server
