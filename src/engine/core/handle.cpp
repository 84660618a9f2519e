#include "engine/core/handle.h"

#include <atomic>

namespace ih {

uint32_t NewHandleOwner() {
    static std::atomic<uint32_t> next{0};
    uint32_t id = ++next;
    if (id == 0) id = ++next;  // after 4 billion owners; handles of the first are long gone
    return id;
}

}  // namespace ih
