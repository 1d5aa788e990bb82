// The leak checker reports a leak with the stack it kept when the block was
// allocated, read from the frame pointers; for a block that Qt Core or a
// runtime allocated for our code in a web engine callback, that stack misses
// the frame of ours that asked (EngineAllocations.cpp), and the runtime can
// keep no other. So the module remembers the stack it read for such a block
// from the unwind tables, and when the checker ends the run with a leak
// report, it adds to that report each remembered block still allocated, by
// the address the report lists under the leak (report_objects, set by
// scripts/deps.sh), with that stack.
#if defined(__SANITIZE_ADDRESS__)

#include "webengine/AllocationNotes.h"

#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// The runtime's allocator interface, which the compiler ships no header for.
extern "C" int __sanitizer_get_ownership(const volatile void* block);
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* block);

namespace webengine {
namespace {

constexpr int kKeptFrames = 16;
// 512 places: such blocks are few, and most of them are soon freed.
constexpr int kSlotBits = 9;

struct Note {
    // The block's address, inverted: the checker takes a value that points
    // into a block for a reference to it, and the table must keep none.
    std::uintptr_t hiddenBlock = 0;
    std::size_t size = 0;
    int keptSize = 0;
    void* kept[kKeptFrames];
    int frameCount = 0;
    std::uintptr_t frames[kNoteFrames];
};

Note notes[1 << kSlotBits];
// Taken for a copy to or from the table only; never while taking memory.
std::atomic_flag tableBusy = ATOMIC_FLAG_INIT;
// Set as the program ends, before the checker's last check runs.
std::atomic<bool> ending{false};

std::size_t slotOf(const void* block)
{
    return (reinterpret_cast<std::uintptr_t>(block) >> 4) * 0x9e3779b97f4a7c15ull >> (64 - kSlotBits);
}

void lockTable()
{
    while (tableBusy.test_and_set(std::memory_order_acquire)) {
    }
}

// At the end: a thread stopped while it held the table leaves it out.
bool tryLockTable()
{
    for (int tries = 0; tries < (1 << 20); ++tries)
        if (!tableBusy.test_and_set(std::memory_order_acquire))
            return true;
    return false;
}

void unlockTable() { tableBusy.clear(std::memory_order_release); }

void* blockOf(const Note& note) { return reinterpret_cast<void*>(~note.hiddenBlock); }

// The block is the one remembered: still allocated, of its size, with the
// stack kept for it then (not another block at the same address since).
bool stillAllocated(const Note& note)
{
    void* block = blockOf(note);
    if (!note.hiddenBlock || !__sanitizer_get_ownership(block) || __sanitizer_get_allocated_size(block) != note.size)
        return false;
    void* kept[kKeptFrames];
    int thread = 0;
    const auto keptSize = static_cast<int>(__asan_get_alloc_stack(block, kept, kKeptFrames, &thread));
    return keptSize == note.keptSize && std::memcmp(kept, note.kept, sizeof(void*) * keptSize) == 0;
}

void writeAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

// One line per frame, as the checker writes a stack (a frame that inlined
// others gives one line for each). `returnAddress` is what a call leaves on
// the stack: the symbolizer looks up the call before it.
void writeFrame(int fd, std::uintptr_t returnAddress, int& number)
{
    char symbols[2048] = {};
    __sanitizer_symbolize_pc(reinterpret_cast<void*>(returnAddress), "%p %F %L", symbols, sizeof symbols - 1);
    for (const char* frame = symbols; *frame && frame < symbols + sizeof symbols; frame += std::strlen(frame) + 1) {
        char line[2100];
        const int length = std::snprintf(line, sizeof line, "    #%d %s\n", number++, frame);
        if (length > 0)
            writeAll(fd, line, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof line - 1));
    }
}

void writeNote(int fd, const Note& note)
{
    char head[128];
    std::snprintf(head, sizeof head, "Block at %p (%zu bytes) allocated from:\n", blockOf(note), note.size);
    writeText(fd, head);
    int number = 0;
    // The allocator's entry, as the report starts its stacks; the stack read
    // from the unwind tables begins past it.
    if (note.keptSize > 0)
        writeFrame(fd, reinterpret_cast<std::uintptr_t>(note.kept[0]) + 1, number);
    for (int i = 0; i < note.frameCount; ++i)
        writeFrame(fd, note.frames[i], number);
    writeText(fd, "\n");
}

// Into the checker's report file, else where it writes its reports (the
// error output).
int reportOutput()
{
    const char* path = __sanitizer_get_report_path();
    if (path && *path) {
        const int fd = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0)
            return fd;
    }
    return STDERR_FILENO;
}

// Called as the checker ends the program after a report: at the end of the
// run that is the leak report; at any other time, the notes are left out.
void writeNotes()
{
    if (!ending.load())
        return;
    int fd = -1;
    for (const Note& slot : notes) {
        // A copy, so that no lock is held while the symbolizer takes memory.
        Note note;
        if (!tryLockTable())
            break;
        note = slot;
        unlockTable();
        if (!stillAllocated(note))
            continue;
        if (fd < 0) {
            fd = reportOutput();
            writeText(fd,
                      "\nBlocks still allocated that Qt Core or a C or C++ runtime allocated for code of ours that "
                      "the web engine called. A leak of one of them above (listed by its address) shows that library "
                      "and the engine below it, but not the code of ours that asked for it; the stack read from the "
                      "unwind tables shows that code.\n\n");
        }
        writeNote(fd, note);
    }
    if (fd > STDERR_FILENO)
        ::close(fd);
}

// Destroyed as the program ends, before the leak checker's own last check,
// which the runtime set up before this module was loaded.
struct EndOfRun {
    ~EndOfRun() { ending.store(true); }
} endOfRun;

}  // namespace

void rememberAllocation(const void* block, std::size_t size, void* const* kept, int keptSize,
                        const std::uintptr_t* frames, int frameCount)
{
    lockTable();
    Note& note = notes[slotOf(block)];
    note.hiddenBlock = ~reinterpret_cast<std::uintptr_t>(block);
    note.size = size;
    note.keptSize = std::min(keptSize, kKeptFrames);
    std::memcpy(note.kept, kept, sizeof(void*) * note.keptSize);
    note.frameCount = std::min(frameCount, kNoteFrames);
    std::memcpy(note.frames, frames, sizeof(std::uintptr_t) * note.frameCount);
    unlockTable();
}

void installAllocationNotes() { __sanitizer_set_death_callback(writeNotes); }

}  // namespace webengine

#endif
