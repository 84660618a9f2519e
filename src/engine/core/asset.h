#pragma once
// Data assets: content-file objects shared by many entities (clips, materials, controller
// descriptions, tuning records). They live in the content library and are referenced by id.
#include <string>

#include "engine/core/reflection.h"

namespace ih {

class Asset : public Object {
public:
    static const TypeInfo& StaticType();
    static void Describe(TypeBuilder<Asset>&) {}
    const std::string& id() const { return id_; }

private:
    friend class ContentLibrary;
    std::string id_;
};

}  // namespace ih
