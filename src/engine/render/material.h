#pragma once
// A material: the colour and main texture that renderers share.
#include "engine/core/asset.h"
#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace ih {

class Material : public Asset {
    IH_OBJECT(Material, Asset)
public:
    static void Describe(TypeBuilder<Material>& t) {
        t.Field("color", &Material::color).Field("mainTexture", &Material::mainTexture);
    }
    Color color;
    Ref<Texture> mainTexture;
};

}  // namespace ih
