#pragma once

#include "engine/Behaviour.h"

#include <string>
#include <vector>

namespace pixora {

class PatcherLoader;

// After a content update: installs the listed content packages one after
// the other, then loads the game. A package whose install fails does not
// stop the others; the game loads in any case.
class InstallAfterMainPackages : public Behaviour {
public:
    // --- Set in the scene. ---
    std::vector<std::string> packagesNames;

    void Awake() override;
    // A routine, started from the scene.
    Routine InstallPackages();

private:
    bool Finished(size_t index) const;

    PatcherLoader* loader = nullptr; // on the same object
};

} // namespace pixora
