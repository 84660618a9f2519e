/*
 * Hides the marker's mesh at start; a marker without a renderer stays as is.
 */
#include "missions/waypoint.h"

#include "engine/core/entity.h"
#include "engine/render/renderer.h"

namespace ironhawk {

void Waypoint::OnStart() {
    if (ih::Renderer* r = GetComponent<ih::Renderer>()) r->SetEnabled(false);
}

}  // namespace ironhawk
