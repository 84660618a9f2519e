#pragma once
// A temporary content folder and data folder per test, and a test behaviour that records
// what reaches it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/host.h"
#include "engine/core/log.h"

namespace apptest {

namespace fs = std::filesystem;
using namespace ih;

class Recorder : public Component {
    IH_OBJECT(Recorder, Component)
public:
    static void Describe(TypeBuilder<Recorder>& t) {
        t.Field("name", &Recorder::label)
            .Op("Click", &Recorder::Click)
            .Op("Poke", &Recorder::Poke)
            .Op("Add", &Recorder::Add)
            .Op("TakeDamage", &Recorder::TakeDamage)
            .Field("spawn", &Recorder::spawn)
            .Op("Spawn", &Recorder::Spawn);
    }
    std::string label;
    TemplateRef spawn;  // copied under this entity by Spawn
    std::vector<std::string> touchLog;  // "id:phase@x,y" each time what the fingers do changes
    int clicks = 0, pokes = 0, total = 0, damage = 0;
    bool sawKeyDown = false, sawAxis = false, sawPointer = false;
    void Click() {
        ++clicks;
        ih::log::Info("{} clicked", label);
    }
    void Poke() { ++pokes; }
    void Add(int32_t n) { total += n; }
    void TakeDamage(int32_t d) { damage += d; }
    void Spawn() {
        if (spawn) world().Instantiate(*spawn, entity());
    }
    void OnFrame() override;
};

struct TempContent {
    fs::path root;
    TempContent() {
        static int n = 0;
        root = fs::temp_directory_path() / ("ih_app_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::remove_all(root);
        fs::create_directories(root / "content/scenes");
        fs::create_directories(root / "content/templates");
        fs::create_directories(root / "data");
    }
    ~TempContent() { fs::remove_all(root); }
    fs::path content() const { return root / "content"; }
    fs::path data() const { return root / "data"; }
    void Write(const std::string& rel, const std::string& text) const {
        fs::create_directories((content() / rel).parent_path());
        std::ofstream(content() / rel) << text;
    }
    // A host over this content and data folder (a test failure when it cannot be made).
    std::unique_ptr<Host> MakeHost() const {
        HostOptions o;
        o.content = content();
        o.data = data();
        std::vector<std::string> errors;
        auto h = Host::Create(o, errors);
        EXPECT_TRUE(h) << (errors.empty() ? "" : errors[0]);
        return h;
    }
};

void RegisterAppTestTypes();

}  // namespace apptest
