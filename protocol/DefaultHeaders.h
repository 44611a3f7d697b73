#pragma once

#include <map>
#include <string>
#include <string_view>

namespace pixora {

// The headers added to every request sent to the game server. The sign-in
// state sets "Authorization" = "Bearer " + token after emptying the map, and
// empties it again at sign-out.
class DefaultHeaders {
public:
    void Set(std::string_view name, std::string_view value) { headers[std::string(name)] = value; }
    void Remove(std::string_view name) {
        if (auto it = headers.find(name); it != headers.end())
            headers.erase(it);
    }
    void Clear() { headers.clear(); }
    bool Has(std::string_view name) const { return headers.find(name) != headers.end(); }
    std::string Get(std::string_view name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
    const std::map<std::string, std::string, std::less<>>& All() const { return headers; }

private:
    std::map<std::string, std::string, std::less<>> headers;
};

} // namespace pixora
