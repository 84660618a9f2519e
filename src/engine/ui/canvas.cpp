#include "engine/ui/canvas.h"

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/runtime/trace.h"

namespace ih {

void UIPanel::Report() {
    if (world().closing()) return;  // the run is over, nothing was switched
    const bool now = entity()->activeInHierarchy();
    if (now == shown_) return;  // the component itself was switched, not the panel
    shown_ = now;
    TraceEvent(world(), "panel.active", {{"path", entity()->Path()}, {"active", now}});
}

}  // namespace ih
