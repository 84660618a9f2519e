#include "enemies/bullet_scripts.h"

#include <glm/geometric.hpp>

#include "enemies/enemy_common.h"
#include "enemies/pool_man.h"
#include "enemies/scene_pool_manager_for_enemies.h"
#include "engine/core/copy_pool.h"
#include "engine/core/world.h"
#include "player/player_manager.h"

namespace ironhawk {

namespace {
// Moves toward `to` by at most `step`, never past it; faces it first.
void StepToward(ih::Entity& self, const ih::Vec3& to, float step) {
    const ih::Vec3 from = self.position();
    const ih::Vec3 d = to - from;
    const float len = glm::length(d);
    if (len > 1e-5f) self.LookAt(to);
    self.SetPosition(len <= step ? to : from + d * (step / len));
}
}  // namespace

void CustomBulletScript::OnEnable() {
    enabledFrame_ = world().time().frameCount;
    flying_ = false;
}

// A pooled tracer switched on again by a shooter earlier in this frame's hooks waits for the
// next frame, where a new copy would have started.
void CustomBulletScript::OnFrame() {
    const ih::Time& time = world().time();
    if (time.frameCount == enabledFrame_) return;
    if (!flying_) {
        flying_ = true;
        until_ = time.time + double(kLife);
    }
    if (ih::Entity* t = target.get()) {
        ih::Entity& self = *entity();
        StepToward(self, t->position(), speed * time.deltaTime);
        if (glm::length(t->position() - self.position()) < kArrival) {
            Remove();
            return;
        }
    }
    if (time.time >= until_) Remove();
}

void CustomBulletScript::Remove() {
    ih::CopyPool* pool = ih::CopyPool::Find(world());
    if (!pool || !pool->Give(entity())) world().Destroy(entity());
}

void BulletEffectScript::OnFrame() {
    life -= world().time().deltaTime;
    ih::Entity& self = *entity();
    if (ih::Entity* player = PlayerManager::CurrentPlayer()) {
        StepToward(self, AimPoint(*player), speed * world().time().deltaTime);
        if (glm::length(player->position() - self.position()) < kArrival) {
            ReturnToPool();
            return;
        }
    }
    if (life <= 0) ReturnToPool();
}

void BulletEffectScript::ReturnToPool() {
    // The bullet's own PoolMan puts it back; without one (a bullet placed by hand) the pool
    // still takes it, and without a pool it only switches off.
    if (PoolMan* pm = GetComponent<PoolMan>()) {
        pm->OnTurningOf(PoolObjectType::bullet);
        if (!entity()->activeSelf()) return;
    }
    if (ScenePoolManagerForEnemies* pool = ScenePoolManagerForEnemies::Instance())
        pool->AdddBulletToArray(entity());
    else
        entity()->SetActive(false);
}

}  // namespace ironhawk
