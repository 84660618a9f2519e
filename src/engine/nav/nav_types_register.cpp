/*
 * Adds NavMeshAgent and NavMeshSettings to the registry that Types() returns.
 */
#include "engine/nav/nav_types_register.h"

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh_settings.h"

namespace ih {

void RegisterNavTypes() {
    Types().Add<NavMeshAgent>();
    Types().Add<NavMeshSettings>();
}

}  // namespace ih
