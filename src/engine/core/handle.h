#pragma once
// A handle into a table of slots that one owner (a physics world, a crowd) hands out: slot index,
// generation and the owner's id. Generation 0 is the null handle. A handle whose slot was freed
// (or reused) is stale; a handle of another owner is refused: both only by the owner's checks.
#include <cstdint>

namespace ih {

template <class Tag>
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: the null handle
    uint32_t owner = 0;       // NewHandleOwner() of the table that gave it out
    bool IsNull() const { return generation == 0; }
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(Handle, Handle) = default;
    friend bool operator<(Handle a, Handle b) {
        if (a.owner != b.owner) return a.owner < b.owner;
        return a.index != b.index ? a.index < b.index : a.generation < b.generation;
    }
};

// A process-wide fresh owner id (never 0) for a new table of handles.
uint32_t NewHandleOwner();

}  // namespace ih
