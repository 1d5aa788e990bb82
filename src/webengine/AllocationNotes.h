#pragma once
// Under the leak checker only (EngineAllocations.cpp): the stacks of blocks
// whose kept allocation stack misses the code of ours that asked for them.
#if defined(__SANITIZE_ADDRESS__)

#include <cstddef>
#include <cstdint>

namespace webengine {

// Frames kept of a stack read from the unwind tables.
constexpr int kNoteFrames = 32;

// Remembers the block's stack as the unwind tables give it (return
// addresses, from the frame past the allocator on), beside the stack that the
// leak checker keeps for it (`kept`, as __asan_get_alloc_stack gives it).
// Called from the malloc hook: takes no memory. A later block that falls on
// the same place of the table takes it over.
void rememberAllocation(const void* block, std::size_t size, void* const* kept, int keptSize,
                        const std::uintptr_t* frames, int frameCount);

// From now on, a leak report at the end of the run is followed by the
// remembered blocks still allocated, each with its address and the stack
// remembered for it.
void installAllocationNotes();

}  // namespace webengine

#endif
