#pragma once
// The designer's mode of a run (`--waypoints FILE`): F9 or the middle mouse button drops a
// waypoint marker where the pointer points, and every drop rewrites FILE as a content
// template holding the route of every marker so far. The tool lives across scene loads.
#include <filesystem>

#include "engine/core/system.h"
#include "missions/creating_way_point_system.h"

namespace ironhawk {

class WayPointDesigner : public ih::System {
public:
    explicit WayPointDesigner(std::filesystem::path file) : file_(std::move(file)) {}
    void OnFrame() override;
    CreatingWayPointSystem* tool() const { return tool_.get(); }

private:
    std::filesystem::path file_;
    ih::Ref<CreatingWayPointSystem> tool_;
};

}  // namespace ironhawk
