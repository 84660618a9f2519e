/*
 * Accepts a click only while the button is interactable, tracing it before the handlers run.
 */
#include "engine/ui/button.h"

#include "engine/core/entity.h"
#include "engine/runtime/trace.h"

namespace ih {

bool Button::Click() {
    if (!IsInteractable()) return false;
    TraceEvent(world(), "ui.click", {{"path", entity()->Path()}});
    onClick.Invoke();
    return true;
}

}  // namespace ih
