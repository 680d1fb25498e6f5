// LocalAlloc, LocalFree, VirtualAlloc and VirtualFree.
#include <sys/mman.h>

#include <new>

#include "core/device.h"
#include "kernel/kernel_state.h"
#include "win/kernel.h"

namespace gyrola::device {

namespace {
// The handheld's address space is 32 bits: no single block reaches 2 GiB there.
constexpr std::size_t kLargestBlock = 0x7FFFFFFF;
}  // namespace

// Local blocks free themselves through their unique_ptr, but mappings are plain addresses and must
// be unmapped here. No lock is taken, so no other call may still be running.
MemoryBlocks::~MemoryBlocks() {
    for (const auto& [start, length] : virtual_) munmap(start, length);
}

void* MemoryBlocks::AllocateLocal(std::size_t bytes, bool zero) {
    if (bytes > kLargestBlock) return nullptr;
    try {
        // A block of 0 bytes is still a distinct, freeable block, as on the device.
        const std::size_t size = bytes == 0 ? 1 : bytes;
        auto block = zero ? std::make_unique<std::byte[]>(size)
                          : std::make_unique_for_overwrite<std::byte[]>(size);
        // The address is read before the move, which leaves `block` empty; it serves as both the
        // key and the caller's pointer.
        void* start = block.get();
        std::lock_guard lock(mutex_);
        local_.emplace(start, std::move(block));
        return start;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool MemoryBlocks::FreeLocal(void* block) {
    std::lock_guard lock(mutex_);
    // Erasing the entry destroys its unique_ptr and so frees the memory. An unknown or already
    // freed address matches no entry and is never passed to the heap.
    return local_.erase(block) == 1;
}

void* MemoryBlocks::AllocateVirtual(std::size_t bytes) {
    if (bytes == 0 || bytes > kLargestBlock) return nullptr;
    void* start = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return nullptr;
    try {
        std::lock_guard lock(mutex_);
        virtual_.emplace(start, bytes);
    } catch (const std::bad_alloc&) {
        // Without an entry the mapping could never be found again, so it is undone before
        // reporting failure.
        munmap(start, bytes);
        return nullptr;
    }
    return start;
}

bool MemoryBlocks::FreeVirtual(void* block) {
    // The lock covers both the unmapping and the erasing. Once unmapped, the address may be given
    // to another thread's mmap, and that thread's emplace would insert nothing if the old entry
    // were still there.
    std::lock_guard lock(mutex_);
    const auto it = virtual_.find(block);
    if (it == virtual_.end()) return false;
    // The recorded length need not be a multiple of the page size: with 4096-byte pages, 5000
    // bytes occupy two pages and munmap releases both.
    munmap(it->first, it->second);
    virtual_.erase(it);
    return true;
}

}  // namespace gyrola::device

using gyrola::device::Current;

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
    // Zeroing is the one flag allowed besides the fixed kind, so it is masked out before
    // comparing.
    if ((flags & ~LMEM_ZEROINIT) != LMEM_FIXED) {
        SetLastError(ERROR_INVALID_PARAMETER);  // movable blocks are not offered
        return nullptr;
    }
    void* block = Current().kernel->memory.AllocateLocal(bytes, (flags & LMEM_ZEROINIT) != 0);
    if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

// Success is reported as null and failure by handing the same handle back; freeing null counts as
// success and leaves the last error alone.
HLOCAL LocalFree(HLOCAL memory) {
    if (!memory) return nullptr;
    if (!Current().kernel->memory.FreeLocal(memory)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    return nullptr;
}

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect) {
    // Only fresh committed read-write blocks: reserving alone or placing at an address is not
    // offered, since nothing on the device asks for it.
    if (address || (allocationType & MEM_COMMIT) == 0 ||
        (allocationType & ~(MEM_COMMIT | MEM_RESERVE)) != 0 || protect != PAGE_READWRITE ||
        size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* block = Current().kernel->memory.AllocateVirtual(size);
    if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType) {
    // A release covers the whole block, whose length is on record, so the caller must pass size 0.
    if (freeType != MEM_RELEASE || size != 0 || !address) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Current().kernel->memory.FreeVirtual(address)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
