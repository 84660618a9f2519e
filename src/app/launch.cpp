#include "app/launch.h"

#include <iostream>

#include "app/stats_writer.h"
#include "engine/runtime/state_hash.h"
#include "missions/way_point_designer.h"

namespace ih {

int FailWith(const std::vector<std::string>& errors) {
    for (auto& e : errors) std::cerr << "error: " << e << "\n";
    return 1;
}

std::unique_ptr<Launch> Launch::Prepare(const LaunchArgs& a, std::vector<std::string>& errors) {
    auto l = std::unique_ptr<Launch>(new Launch());
    if (a.trace == "-") {
        l->out_ = stdout;
    } else if (!a.trace.empty()) {
        l->out_ = std::fopen(a.trace.c_str(), "wb");
        if (!l->out_) {
            errors.push_back("cannot write the trace to " + a.trace);
            return nullptr;
        }
        l->ownsOut_ = true;
    }
    HostOptions o;
    o.content = a.content;
    o.data = a.data;
    o.seed = a.seed;
    o.traceOut = l->out_;
    o.keepTrace = false;  // script steps that wait for a line see each one as it is written
    if (a.stateHash < 0) {
        errors.push_back("--state-hash must be a whole number of frames >= 0");
        return nullptr;
    }
    if (a.stats < 0) {
        errors.push_back("--stats must be a whole number of frames >= 0");
        return nullptr;
    }
    l->host_ = Host::Create(o, errors);
    if (!l->host_) return nullptr;
    if (!a.waypoints.empty()) l->host_->world().AddSystem<ironhawk::WayPointDesigner>(a.waypoints);
    // Added last: it hashes after every other system's frame end (a scene load among them).
    if (a.stateHash > 0) l->host_->world().AddSystem<StateHashWriter>(a.stateHash);
    if (a.stats > 0) l->host_->world().AddSystem<StatsWriter>(a.stats);
    SceneManager& scenes = l->host_->scenes();
    if (!a.script.empty()) {
        l->script_ = Script::Load(a.script, l->host_->content(), scenes.build(), errors);
        if (!l->script_) return nullptr;
    }
    l->scene_ = a.scene;
    if (l->scene_.empty() || l->scene_.find_first_not_of("0123456789") == std::string::npos) {
        // Bounded before conversion: a long string of digits is no index, never an overflow.
        const int index = l->scene_.empty() ? 0 : (l->scene_.size() > 6 ? -1 : std::stoi(l->scene_));
        if (index < 0 || index >= scenes.sceneCount()) {
            errors.push_back("no scene with build index " + (l->scene_.empty() ? "0" : l->scene_));
            return nullptr;
        }
        l->scene_ = scenes.build().scenes[size_t(index)];
    }
    return l;
}

Launch::~Launch() {
    host_.reset();
    if (ownsOut_) std::fclose(out_);
}

}  // namespace ih
