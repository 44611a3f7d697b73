/*
 * Creates a root under the given parent and runs the builder on it while a BuildScope lives; an
 * empty builder leaves it bare.
 */
#include "engine/Template.h"

#include "engine/BuildScope.h"
#include "engine/GameObject.h"

namespace pixora {

GameObject* Template::Instantiate(GameObject* parent) const {
    BuildScope scope;
    GameObject* root = GameObject::Create(name, parent);
    BuildInto(*root);
    return root;
}

void Template::BuildInto(GameObject& root) const {
    if (builder)
        builder(root);
}

} // namespace pixora
