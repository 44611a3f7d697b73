/*
 * Converts between objects and slash-joined name paths: Of climbs the parents and reverses the
 * names it gathered, while Find descends one child per part.
 */
#include "engine/ObjectPath.h"

#include "engine/GameObject.h"

#include <vector>

namespace pixora {

std::string ObjectPath::Of(const GameObject& object) {
    std::vector<const std::string*> names;
    for (const GameObject* o = &object; o; o = o->Parent())
        names.push_back(&o->Name());
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty())
            path += '/';
        path += **it;
    }
    return path;
}

GameObject* ObjectPath::Find(GameObject& from, std::string_view path) {
    GameObject* at = &from;
    // An empty path returns `from` itself; a failed match ends the loop with null.
    while (at && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (!part.empty())
            at = at->FindChild(part);
    }
    return at;
}

} // namespace pixora
