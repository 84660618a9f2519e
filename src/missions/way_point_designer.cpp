/*
 * Makes the marker tool in the first frame, then waits for a key or button press, drops a marker
 * and writes the whole route out again.
 */
#include "missions/way_point_designer.h"

#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "missions/creating_way_point_system.h"

namespace ironhawk {

void WayPointDesigner::OnFrame() {
    if (!tool_) {
        ih::Entity* e = world().CreateEntity("WayPointTool");
        tool_ = e->AddComponent<CreatingWayPointSystem>();
        // Without this a scene load would take the tool and its markers away.
        world().KeepAlive(e);
    }
    const ih::Input* in = world().GetSystem<ih::Input>();
    if (!in || !(in->GetKeyDown("F9") || in->GetPointerDown(2))) return;
    if (!tool_->DropAt(in->pointerPosition())) {
        ih::log::Warning("waypoints: nothing under the pointer to put a marker on");
        return;
    }
    // A file "maps/north.json" names its route "north".
    const std::string name = file_.stem().empty() ? "Route" : file_.stem().string();
    // A failed write leaves the markers in the tool, so the next drop writes them too.
    if (std::string why; ih::ReplaceFileAtomically(file_, tool_->RouteJson(name), why))
        ih::log::Info("waypoints: {} markers written to {}", tool_->points().size(), file_.string());
    else
        ih::log::Error("waypoints: {}", why);
}

}  // namespace ironhawk
