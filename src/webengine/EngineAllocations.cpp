// Under the leak checker (TARVIX_SANITIZE builds) only: the memory that the
// web engine's own code asks for is left out of the leak check. The engine
// drops some of its objects when a view goes and when it is taken down at
// exit, in functions that carry no names (its library ships without them),
// so no suppression could name them short of naming the whole library; and
// the whole library is no answer, as the engine calls back into our code (the
// view's handlers, and all of the program while a dialog of a page waits) and
// our own leaks there would pass with its frames below them. So it is told by
// who asked: a block whose allocation stack, past the allocator, the C and
// C++ runtimes and Qt Core, first reaches the engine's library is the
// engine's; a block our code asked for is checked as any other, whatever runs
// below it and whichever of those libraries allocated it.
//
// The stack that the checker keeps for a block is read from the frame
// pointers, and those libraries keep none: the frame of ours that calls one
// of them (a handler calling qstrdup()) is missing from it, and the frame
// after may be the engine's. So where that stack passes one of them before it
// reaches the engine, the block's stack is read again from the unwind tables,
// which miss no frame, and that one decides; only those blocks pay for it.
// The checker still reports a leak with the stack it kept: AllocationNotes.cpp
// adds the stack read here to its report.
#if defined(__SANITIZE_ADDRESS__)

#include "webengine/AllocationNotes.h"

#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstring>
#include <link.h>
#include <unwind.h>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {

// Whose code a frame runs.
enum class Code {
    Allocator,  // the sanitizer's runtime: the allocator and its entries
    Helper,     // libraries that allocate on behalf of their caller
    Engine,
    Module,     // this module: the hook, and the view's handlers
    Other,
};

struct CodeRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    Code code = Code::Other;
};

constexpr int kMaxRanges = 64;
CodeRange ranges[kMaxRanges];
int rangeCount = 0;
bool engineFound = false;

Code codeAt(std::uintptr_t pc)
{
    for (int i = 0; i < rangeCount; ++i)
        if (pc >= ranges[i].begin && pc < ranges[i].end)
            return ranges[i].code;
    return Code::Other;
}

bool named(const char* path, const char* const* names)
{
    const char* base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    for (; *names; ++names)
        if (std::strncmp(base, *names, std::strlen(*names)) == 0)
            return true;
    return false;
}

void afterAllocation(const volatile void* block, size_t size);

Code libraryCode(const dl_phdr_info* info)
{
    static const char* const engine[] = {"libQt6WebEngineCore.so", nullptr};
    static const char* const allocator[] = {"libasan.so", nullptr};
    static const char* const helpers[] = {"libubsan.so", "libc.so", "libstdc++.so", "libgcc_s.so",
                                          "libQt6Core.so", nullptr};
    const auto hook = reinterpret_cast<std::uintptr_t>(&afterAllocation);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && hook >= begin && hook < begin + segment.p_memsz)
            return Code::Module;
    }
    if (!info->dlpi_name || !*info->dlpi_name)
        return Code::Other;
    if (named(info->dlpi_name, engine))
        return Code::Engine;
    if (named(info->dlpi_name, allocator))
        return Code::Allocator;
    if (named(info->dlpi_name, helpers))
        return Code::Helper;
    return Code::Other;
}

int collectRanges(dl_phdr_info* info, size_t, void*)
{
    const Code code = libraryCode(info);
    if (code == Code::Other)
        return 0;
    engineFound = engineFound || code == Code::Engine;
    for (int i = 0; i < info->dlpi_phnum && rangeCount < kMaxRanges; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) {
            const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
            ranges[rangeCount++] = {begin, begin + segment.p_memsz, code};
        }
    }
    return 0;
}

// The stack of the allocation under way, as the unwind tables give it.
struct PreciseStack {
    int framesSeen = 0;
    bool inAllocator = false;
    bool pastAllocator = false;
    // The first frame past the allocator and the helpers, once reached.
    bool decided = false;
    bool engineAsked = false;
    // From the frame past the allocator on, as return addresses; read on
    // past the deciding frame only when it is not the engine's, for the
    // notes (AllocationNotes.cpp).
    std::uintptr_t frames[webengine::kNoteFrames];
    int frameCount = 0;
};

constexpr int kMaxPreciseFrames = 128;

_Unwind_Reason_Code visitFrame(_Unwind_Context* context, void* data)
{
    auto& stack = *static_cast<PreciseStack*>(data);
    int beforeInstruction = 0;
    const std::uintptr_t ip = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (ip == 0 || ++stack.framesSeen > kMaxPreciseFrames)
        return _URC_END_OF_STACK;
    // Where the frame's call returns to, the call lying just before it; a
    // frame that a signal interrupted gives the instruction itself.
    const std::uintptr_t pc = beforeInstruction ? ip : ip - 1;
    const Code code = codeAt(pc);
    if (!stack.pastAllocator) {
        // First the frames of this hook, then those of the allocator, which
        // called it.
        if (code == Code::Allocator || (code == Code::Module && !stack.inAllocator)) {
            stack.inAllocator = stack.inAllocator || code == Code::Allocator;
            return _URC_NO_REASON;
        }
        stack.pastAllocator = true;
    }
    stack.frames[stack.frameCount++] = pc + 1;
    if (!stack.decided && code != Code::Helper && code != Code::Allocator) {
        stack.decided = true;
        stack.engineAsked = code == Code::Engine;
        if (stack.engineAsked)
            return _URC_END_OF_STACK;
    }
    return stack.frameCount < webengine::kNoteFrames ? _URC_NO_REASON : _URC_END_OF_STACK;
}

// Called from within the allocator: the unwinder takes no memory for a
// stack, and what it sets up on its first use is done as the hook is
// installed. A stack that ends before a frame past the helpers decides
// nothing, and its block stays in the check.
[[gnu::noinline]] void readPreciseStack(PreciseStack& stack) { _Unwind_Backtrace(visitFrame, &stack); }

// Set while the hook reads a stack or remembers one: an allocation that these
// make (none is expected) is left as it is instead of entering the hook
// again. In the module's own static block, as the first use of a dynamic one
// on a thread would take memory.
__attribute__((tls_model("initial-exec"))) thread_local bool inHook = false;

constexpr int kFastFrames = 16;

void afterAllocation(const volatile void* block, size_t size)
{
    if (inHook)
        return;
    void* stack[kFastFrames];
    int thread = 0;
    void* address = const_cast<void*>(block);
    const int frames = static_cast<int>(__asan_get_alloc_stack(address, stack, kFastFrames, &thread));
    bool pastHelper = false;
    for (int i = 0; i < frames; ++i) {
        const Code code = codeAt(reinterpret_cast<std::uintptr_t>(stack[i]));
        if (code == Code::Helper) {
            pastHelper = true;
            continue;
        }
        if (code == Code::Allocator)
            continue;
        if (code != Code::Engine)
            return;
        // The allocator's entries keep their frame pointers: with no helper
        // before it, the engine's frame called the allocator itself.
        if (!pastHelper) {
            __lsan_ignore_object(address);
            return;
        }
        inHook = true;
        PreciseStack precise;
        readPreciseStack(precise);
        if (precise.engineAsked)
            __lsan_ignore_object(address);
        else
            webengine::rememberAllocation(address, size, stack, frames, precise.frames, precise.frameCount);
        inHook = false;
        return;
    }
}

// The runtime takes the two hooks together.
void afterRelease(const volatile void*) {}

// Set up as the module is loaded, which loads the engine's library first and
// starts the engine only later, when the first view is made.
[[maybe_unused]] const bool installed = [] {
    dl_iterate_phdr(collectRanges, nullptr);
    if (!engineFound)
        return false;
    PreciseStack first;
    readPreciseStack(first);
    webengine::installAllocationNotes();
    return __sanitizer_install_malloc_and_free_hooks(afterAllocation, afterRelease) != 0;
}();

}  // namespace

#endif
