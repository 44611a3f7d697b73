#pragma once

#include <string>
#include <string_view>

namespace pixora {

class GameObject;

// Object paths: child names joined by "/", as scenes, tests and the headless
// driver name objects ("GameScene/TopBar/UserName").
class ObjectPath {
public:
    // Names from the root of the object's tree down to the object.
    static std::string Of(const GameObject& object);
    // Follows a path of child names below `from`; empty parts ("A//B", a
    // trailing "/") are skipped. nullptr when a name does not match.
    static GameObject* Find(GameObject& from, std::string_view path);
};

} // namespace pixora
