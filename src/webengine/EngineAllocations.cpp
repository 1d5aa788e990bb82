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
// below it.
#if defined(__SANITIZE_ADDRESS__)

#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstring>
#include <link.h>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {

struct CodeRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

// The engine's code, and the code that allocates on behalf of its caller.
constexpr int kMaxRanges = 32;
CodeRange engineCode[kMaxRanges];
int engineCount = 0;
CodeRange helperCode[kMaxRanges];
int helperCount = 0;

bool within(const CodeRange* ranges, int count, std::uintptr_t pc)
{
    for (int i = 0; i < count; ++i)
        if (pc >= ranges[i].begin && pc < ranges[i].end)
            return true;
    return false;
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

int collectRanges(dl_phdr_info* info, size_t, void*)
{
    static const char* const engine[] = {"libQt6WebEngineCore.so", nullptr};
    static const char* const helpers[] = {"libasan.so", "libubsan.so", "libc.so", "libstdc++.so",
                                          "libgcc_s.so", "libQt6Core.so", nullptr};
    if (!info->dlpi_name || !*info->dlpi_name)
        return 0;
    CodeRange* ranges = nullptr;
    int* count = nullptr;
    if (named(info->dlpi_name, engine)) {
        ranges = engineCode;
        count = &engineCount;
    } else if (named(info->dlpi_name, helpers)) {
        ranges = helperCode;
        count = &helperCount;
    } else {
        return 0;
    }
    for (int i = 0; i < info->dlpi_phnum && *count < kMaxRanges; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) {
            const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
            ranges[(*count)++] = {begin, begin + segment.p_memsz};
        }
    }
    return 0;
}

void afterAllocation(const volatile void* block, size_t)
{
    void* stack[16];
    int thread = 0;
    void* address = const_cast<void*>(block);
    const size_t frames = __asan_get_alloc_stack(address, stack, 16, &thread);
    for (size_t i = 0; i < frames; ++i) {
        const auto pc = reinterpret_cast<std::uintptr_t>(stack[i]);
        if (within(engineCode, engineCount, pc)) {
            __lsan_ignore_object(address);
            return;
        }
        if (!within(helperCode, helperCount, pc))
            return;
    }
}

// The runtime takes the two hooks together.
void afterRelease(const volatile void*) {}

// Set up as the module is loaded, which loads the engine's library first and
// starts the engine only later, when the first view is made.
[[maybe_unused]] const bool installed = [] {
    dl_iterate_phdr(collectRanges, nullptr);
    return engineCount > 0 && __sanitizer_install_malloc_and_free_hooks(afterAllocation, afterRelease) != 0;
}();

}  // namespace

#endif
