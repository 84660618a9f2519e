#pragma once
// A count of the city's life, traced every `period` seconds as "city.census": how many walkers
// and AI cars there are, how many of each moved since the last count, how many of each stand
// off the navigation mesh, the closest two walkers and the closest two cars come, and every
// arrival so far. A crowd or traffic that stalls, leaves the mesh or piles up shows there.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace ironhawk {

class CityCensus : public ih::Component {
    IH_OBJECT(CityCensus, ih::Component)
public:
    static void Describe(ih::TypeBuilder<CityCensus>& t) {
        t.Field("period", &CityCensus::period).Op("Count", &CityCensus::Count);
    }
    float period = 60;

    void OnStart() override;
    void Count();

private:
    struct Seen {
        ih::Ref<ih::Entity> who;
        ih::Vec3 at{0};
    };
    std::vector<Seen> last_;
};

}  // namespace ironhawk
