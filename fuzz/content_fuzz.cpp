// Content loading from any bytes: the text is read by the one JSON reader of content files and
// loaded as a scene, an asset file and a template, against the shipped content's library with
// every type of the game registered. Errors are the expected outcome; a fault is not.
#include <spdlog/spdlog.h>

#include "app/host.h"
#include "engine/core/content.h"
#include "fuzz_util.h"

namespace {
ih::ContentLibrary& Library() {
    static ih::ContentLibrary* lib = [] {
        spdlog::set_level(spdlog::level::off);
        ih::RegisterAllTypes();
        auto* l = new ih::ContentLibrary();
        std::vector<std::string> errors;
        l->Load(IH_SOURCE_DIR "/content", errors);
        return l;
    }();
    return *lib;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ih::ContentLibrary& lib = Library();
    std::vector<std::string> errors;
    const ih::json doc =
        ih::ParseJsonText(std::string_view(reinterpret_cast<const char*>(data), size), errors, "scenes/fuzz.json");
    if (doc.is_null()) return 0;
    {
        ih::World world;
        world.BeginBatch();
        std::vector<ih::Entity*> roots;
        const bool ok = ih::InstantiateScene(world, lib, doc, "scenes/fuzz.json", errors, &roots);
        FUZZ_CHECK(ok == errors.empty());
        if (!ok) FUZZ_CHECK(world.entities().empty());
    }
    {
        ih::ContentLibrary scratch;
        errors.clear();
        FUZZ_CHECK(scratch.AddAssets(doc, "assets/fuzz.json", errors) == errors.empty());
        errors.clear();
        FUZZ_CHECK(scratch.AddTemplate("Fuzz", doc, "templates/Fuzz.json", errors) == errors.empty());
    }
    return 0;
}
