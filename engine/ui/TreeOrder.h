#pragma once

namespace pixora {

class GameObject;

// Draw order of two objects in one tree: a parent before its children,
// earlier siblings (and their subtrees) before later ones.
class TreeOrder {
public:
    static bool Before(const GameObject& a, const GameObject& b);
};

} // namespace pixora
