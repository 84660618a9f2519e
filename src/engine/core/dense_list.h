#pragma once
// A dense list without order for the members of a system (enabled sources, registered
// colliders, agents in a crowd): each member keeps its own slot in the list (an int, -1 when
// out), so that adding is a push and removing a swap with the last and a pop. Iterate it as a
// vector; removing reorders it.
#include <concepts>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace ih {

template <class T>
class DenseList {
public:
    using SlotOf = std::function<int&(T&)>;  // the member's slot field
    explicit DenseList(SlotOf slot) : slot_(std::move(slot)) {}

    // False (nothing done) when it is in already.
    bool Add(T item) {
        int& slot = slot_(item);
        if (slot >= 0) return false;
        slot = int(items_.size());
        items_.push_back(std::move(item));
        return true;
    }
    // False when it is not in.
    bool Remove(T item) {
        const int i = slot_(item);
        if (i < 0 || size_t(i) >= items_.size()) return false;
        if constexpr (std::equality_comparable<T>)
            if (!(items_[size_t(i)] == item)) return false;
        RemoveAt(size_t(i));
        return true;
    }
    void RemoveAt(size_t i) {
        slot_(items_[i]) = -1;
        if (i + 1 != items_.size()) {
            items_[i] = std::move(items_.back());
            slot_(items_[i]) = int(i);
        }
        items_.pop_back();
    }
    void Reserve(size_t n) { items_.reserve(n); }

    const std::vector<T>& items() const { return items_; }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T& operator[](size_t i) { return items_[i]; }
    const T& operator[](size_t i) const { return items_[i]; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    SlotOf slot_;
    std::vector<T> items_;
};

}  // namespace ih
