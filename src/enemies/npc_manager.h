#pragma once
// The base of the armed city people: health and liveness. The NPC acts only while isAlive is
// set (scene data; nothing here clears it).
#include "engine/core/component.h"
#include "enemies/npc_values.h"

namespace ironhawk::NPC {

class NPCManager : public ih::Component {
    IH_OBJECT(NPCManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<NPCManager>& t) {
        t.Field("maxHealth", &NPCManager::maxHealth)
            .Field("isAlive", &NPCManager::isAlive)
            .Field("npcValues", &NPCManager::npcValues)
            .Field("npcType", &NPCManager::npcType);
    }
    float maxHealth = 100;
    float currentHealth = 0;
    bool isAlive = true;
    NPCValues npcValues;
    NPCType npcType = NPCType::humanoid;

    void Init() { currentHealth = maxHealth; }
};

}  // namespace ironhawk::NPC
