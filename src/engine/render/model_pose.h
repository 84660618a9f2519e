#pragma once
// Procedural poses: a model's nodes move by their names under an animator state's name, so any
// glTF whose nodes follow the names below animates without clips of its own.
//   leg_l, leg_r, arm_l, arm_r   swing about X (walk, run), arms forward (shoot), up
//                                (surrender), legs and arms bent (ride, jump)
//   wing_l, wing_r               beat about Z (fly slowly, flap fast), folded (perch)
//   wheel*                       roll about X by the distance travelled
//   rotor*                       spin about Y
//   head, torso                  nod and lean with the gait
// States match without regard to case: idle, walk, run, shoot, hit, dead, jump, surrender,
// fly, flap (or takeoff, land), perch (or sit), ride. Dead lays the whole model down.
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/model_data.h"

namespace ih {

struct PoseInput {
    std::string_view state;
    float stateTime = 0;  // seconds into the state
    float travelled = 0;  // metres along the ground, for wheels
};

// The rotation added after a node's rest rotation.
Quat NodeMotion(std::string_view node, const PoseInput& in);
// The whole model's motion in its own space (dead: lying on its back).
glm::mat4 RootMotion(const PoseInput& in);
// Every node's model-space matrix in the pose.
void PoseModel(const ModelData& m, const PoseInput& in, std::vector<glm::mat4>& out);

}  // namespace ih
