// The blocks handed out by LocalAlloc and VirtualAlloc, kept so that a bad or repeated free
// is refused instead of corrupting the host's heap, and so that a device shut down frees all.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace gyrola::device {

class MemoryBlocks {
  public:
    MemoryBlocks() = default;
    MemoryBlocks(const MemoryBlocks&) = delete;
    MemoryBlocks& operator=(const MemoryBlocks&) = delete;
    ~MemoryBlocks();

    /// A block of `bytes` (zeroed when `zero`), or null when the host has no memory for it.
    void* AllocateLocal(std::size_t bytes, bool zero);
    /// False when `block` is not a live local block.
    bool FreeLocal(void* block);

    /// Committed, zeroed, read-write pages of at least `bytes`, or null.
    void* AllocateVirtual(std::size_t bytes);
    /// False when `block` is not the start of a live virtual block.
    bool FreeVirtual(void* block);

  private:
    std::mutex mutex_;
    std::unordered_map<void*, std::unique_ptr<std::byte[]>> local_;
    std::unordered_map<void*, std::size_t> virtual_;  // start → mapped length
};

}  // namespace gyrola::device
