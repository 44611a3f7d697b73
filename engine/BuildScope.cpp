/*
 * Opens a lifecycle build on construction and ends it on destruction.
 */
#include "engine/BuildScope.h"

#include "engine/Engine.h"

namespace pixora {

BuildScope::BuildScope() {
    Engine::Current().GetLifecycle().BeginBuild();
}

BuildScope::~BuildScope() {
    Engine::Current().GetLifecycle().EndBuild();
}

} // namespace pixora
