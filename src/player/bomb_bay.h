#pragma once
// Drops bombs from the form in play (the flying bike's bomb button): a copy of `bomb` below
// the carrier, falling with the carrier's own velocity, at most one every `interval` seconds.
#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/entity.h"

namespace ironhawk {

class BombBay : public ih::Component {
    IH_OBJECT(BombBay, ih::Component)
public:
    static void Describe(ih::TypeBuilder<BombBay>& t) {
        t.Field("bomb", &BombBay::bomb)
            .Field("dropOffset", &BombBay::dropOffset)
            .Field("interval", &BombBay::interval)
            .Op("Drop", &BombBay::Drop);
    }
    ih::TemplateRef bomb;
    ih::Vec3 dropOffset{0, -1.5f, 0};  // in the carrier's own frame
    float interval = 0.5f;             // seconds between drops

    // The dropped bomb, or null (no form in play, no template, too soon after the last).
    ih::Entity* Drop();

private:
    double next_ = 0;
};

}  // namespace ironhawk
