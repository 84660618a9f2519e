/*
 * Keeps timed calls in a min-heap and fires the due ones in RunDue. Entries added during a pass
 * collect in deferred_ and join the heap afterwards, which ends the pass even for zero periods.
 * Cancel only clears an entry's owner, and RunDue skips such entries.
 */
#include "engine/core/timers.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/type_info.h"

namespace ih {

void TimerQueue::Schedule(Component* owner, const Operation* op, double due, float period) {
    if (running_) {
        deferred_.push_back({due, seq_++, owner, op, period});
        return;
    }
    heap_.push_back({due, seq_++, owner, op, period});
    std::push_heap(heap_.begin(), heap_.end(), Later);
}

void TimerQueue::RunDue(double now) {
    running_ = true;
    while (!heap_.empty() && heap_.front().due <= now) {
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        Entry e = heap_.back();
        heap_.pop_back();
        if (!e.owner) continue;
        if (e.period >= 0) {
            // Keep the schedule, not the drift; a zero period fires once a pass.
            const double next = e.period > 0 ? e.due + e.period : now;
            // Queued before the call, so an operation can cancel its own repetition. With due 1.0,
            // period 0.5 and now 1.7, the next due is 1.5, already past, yet it waits for the next
            // pass.
            deferred_.push_back({next, seq_++, e.owner, e.op, e.period});
        } else {
            --e.owner->timers_;
        }
        e.op->Call(e.owner, Arg{});
    }
    running_ = false;
    for (Entry& e : deferred_) {
        heap_.push_back(e);
        std::push_heap(heap_.begin(), heap_.end(), Later);
    }
    deferred_.clear();
}

int TimerQueue::Cancel(const Component* owner, const Operation* op) {
    int n = 0;
    for (auto* list : {&heap_, &deferred_})
        for (Entry& e : *list)
            if (e.owner == owner && (!op || e.op->id == op->id)) {
                // The heap order ignores owner, so clearing it in place is harmless.
                e.owner = nullptr;
                ++n;
            }
    return n;
}

bool TimerQueue::Has(const Component* owner, const Operation* op) const {
    for (auto* list : {&heap_, &deferred_})
        for (const Entry& e : *list)
            if (e.owner == owner && (!op || e.op->id == op->id)) return true;
    return false;
}

}  // namespace ih
