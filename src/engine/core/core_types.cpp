/*
 * Adds NamedEventRegistry to the type registry when called, not during static initialisation.
 */
#include "engine/core/core_types.h"

#include "engine/core/named_events.h"

namespace ih {

void RegisterCoreTypes() { Types().Add<NamedEventRegistry>(); }

}  // namespace ih
