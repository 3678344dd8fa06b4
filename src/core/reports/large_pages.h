#pragma once

// An allocator for the aggregator's big tables. Their slots are read in random order, a million
// times over: with the usual 4 KiB pages nearly every look-up also misses the processor's page
// table cache, and the walk to find the page costs as much again as the memory itself (more
// under a virtual machine). Blocks of a few megabytes are therefore asked of the kernel with
// 2 MiB pages where it offers them (Linux transparent huge pages, advised per block); elsewhere,
// and for small blocks, it is the standard allocator.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tavomi::reports::tables {

template <typename T>
struct LargePages
{
    using value_type = T;

    LargePages() = default;
    template <typename U>
    LargePages(const LargePages<U> &)
    {
    }

    T *allocate(std::size_t n)
    {
#ifdef __linux__
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kLarge) {
            // Mapped 2 MiB more than asked and trimmed, so the block starts on a 2 MiB boundary.
            const std::size_t mapped = bytes + kHuge;
            void *p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
            const std::uintptr_t aligned = (start + kHuge - 1) & ~std::uintptr_t(kHuge - 1);
            if (aligned > start)
                munmap(p, aligned - start);
            const std::uintptr_t end = start + mapped, used = aligned + pageRounded(bytes);
            if (end > used)
                munmap(reinterpret_cast<void *>(used), end - used);
            madvise(reinterpret_cast<void *>(aligned), bytes, MADV_HUGEPAGE);
            return reinterpret_cast<T *>(aligned);
        }
#endif
        return std::allocator<T>().allocate(n);
    }

    void deallocate(T *p, std::size_t n)
    {
#ifdef __linux__
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kLarge) {
            munmap(p, pageRounded(bytes));
            return;
        }
#endif
        std::allocator<T>().deallocate(p, n);
    }

    friend bool operator==(const LargePages &, const LargePages &) { return true; }

private:
    static constexpr std::size_t kHuge = std::size_t(2) << 20;
    static constexpr std::size_t kLarge = std::size_t(4) << 20;
#ifdef __linux__
    static std::size_t pageRounded(std::size_t bytes)
    {
        static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        return (bytes + page - 1) / page * page;
    }
#endif
};

template <typename T>
using LargeVector = std::vector<T, LargePages<T>>;

} // namespace tavomi::reports::tables
