/*
 * Builds the Asset type description once, on first use, with Object as its base.
 */
#include "engine/core/asset.h"

namespace ih {

const TypeInfo& Asset::StaticType() {
    static TypeInfo t = [] {
        TypeInfo i;
        detail::DescribeInto<Asset>(i, TypeKind::Asset, &Object::StaticType());
        return i;
    }();
    return t;
}

}  // namespace ih
