#pragma once

namespace pixora {

// Holds back Awake/OnEnable while a subtree is being built, so components see
// the fields their builder set. Templates and scene builds open one; code that
// builds trees by hand may too.
class BuildScope {
public:
    BuildScope();
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

} // namespace pixora
