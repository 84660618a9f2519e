#pragma once
// Delayed and repeating calls of operations by name, ordered by due game time, then by the
// order they were scheduled. Cancelled entries are dropped lazily.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ih {

class Component;
struct Operation;

class TimerQueue {
public:
    TimerQueue() {
        heap_.reserve(256);
        deferred_.reserve(64);
    }
    void Schedule(Component* owner, const Operation* op, double due, float period);
    // Runs every call due at or before `now`. A call scheduled while running waits for the
    // next pass even when it is already due.
    void RunDue(double now);
    int Cancel(const Component* owner, const Operation* op);  // op null: every call of owner
    bool Has(const Component* owner, const Operation* op) const;
    size_t size() const { return heap_.size(); }

private:
    struct Entry {
        double due;
        uint64_t seq;
        Component* owner;  // null once cancelled
        const Operation* op;
        float period;      // < 0: once
    };
    static bool Later(const Entry& a, const Entry& b) {
        return a.due > b.due || (a.due == b.due && a.seq > b.seq);
    }
    std::vector<Entry> heap_;
    std::vector<Entry> deferred_;  // scheduled while running: join the heap after the pass
    uint64_t seq_ = 0;
    bool running_ = false;
};

}  // namespace ih
