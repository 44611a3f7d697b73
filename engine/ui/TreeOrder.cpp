/*
 * Orders two objects by comparing their paths from the root down to each of them.
 */
#include "engine/ui/TreeOrder.h"

#include "engine/GameObject.h"

#include <vector>

namespace pixora {
namespace {

std::vector<const GameObject*> Chain(const GameObject& o) {
    std::vector<const GameObject*> chain;
    for (const GameObject* p = &o; p; p = p->Parent())
        chain.push_back(p);
    return {chain.rbegin(), chain.rend()};
}

} // namespace

bool TreeOrder::Before(const GameObject& a, const GameObject& b) {
    std::vector<const GameObject*> ca = Chain(a);
    std::vector<const GameObject*> cb = Chain(b);
    size_t i = 0;
    // Skips the shared ancestors. For root/A/X and root/B the paths part at index 1, so the
    // sibling indices of A and B decide. An object compared with itself gives false.
    while (i < ca.size() && i < cb.size() && ca[i] == cb[i])
        ++i;
    if (i == ca.size() || i == cb.size())
        return ca.size() < cb.size(); // an ancestor comes first
    return ca[i]->SiblingIndex() < cb[i]->SiblingIndex();
}

} // namespace pixora
