// Input scripts from any bytes: read by the JSON reader and checked against the shipped
// content, as `run --script` does before the first frame.
#include <spdlog/spdlog.h>

#include "app/host.h"
#include "app/script.h"
#include "engine/core/content.h"
#include "engine/runtime/scene_manager.h"
#include "fuzz_util.h"

namespace {
struct Content {
    ih::ContentLibrary lib;
    ih::BuildList build;
};
Content& Shipped() {
    static Content* c = [] {
        spdlog::set_level(spdlog::level::off);
        ih::RegisterAllTypes();
        auto* c = new Content();
        std::vector<std::string> errors;
        c->lib.Load(IH_SOURCE_DIR "/content", errors);
        c->build.Load(IH_SOURCE_DIR "/content/build.json", errors);
        return c;
    }();
    return *c;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Content& c = Shipped();
    std::vector<std::string> errors;
    const ih::json doc =
        ih::ParseJsonText(std::string_view(reinterpret_cast<const char*>(data), size), errors, "script.json");
    if (doc.is_null()) return 0;
    const auto script = ih::Script::Parse(doc, "script.json", &c.lib, &c.build, errors);
    FUZZ_CHECK(script.has_value() == errors.empty());
    return 0;
}
