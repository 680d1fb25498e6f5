// LocalAlloc and VirtualAlloc: zeroing, freeing, refusing bad frees and impossible sizes.
#include <cstring>

#include "kernel_test_util.h"
#include "win/kernel.h"

namespace gyrola::test {
namespace {

class MemoryTest : public KernelTest {};

TEST_F(MemoryTest, LocalBlocksAreZeroedOnRequestAndFreedOnce) {
    auto* block = static_cast<unsigned char*>(LocalAlloc(LPTR, 4096));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(block[i], 0) << i;
    // Overwriting every byte shows that the whole 4096 are writable, and the block goes back to
    // LocalFree with none of its zeroes left.
    std::memset(block, 0xAB, 4096);
    EXPECT_EQ(LocalFree(block), nullptr);
    // A second free, or a pointer the device never handed out, is refused, not a crash.
    SetLastError(0);
    // LocalFree answers null when it worked and hands the pointer back when it did not, so getting
    // `block` again means the second free was refused.
    EXPECT_EQ(LocalFree(block), block);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    int local = 0;
    EXPECT_EQ(LocalFree(&local), &local);
    EXPECT_EQ(LocalFree(nullptr), nullptr);

    void* empty = LocalAlloc(LMEM_FIXED, 0);  // still a block of its own
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(LocalFree(empty), nullptr);
}

TEST_F(MemoryTest, ImpossibleRequestsFailWithoutThrowing) {
    // More than any address space holds, on every pointer width, yet no overflow with a
    // block's header.
    constexpr SIZE_T kTooLarge = ~SIZE_T{0} - 0xFFFF;
    SetLastError(0);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, kTooLarge), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, ~SIZE_T{0}), nullptr);
    EXPECT_EQ(LocalAlloc(0x0002 /* movable */, 16), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    SetLastError(0);
    EXPECT_EQ(VirtualAlloc(nullptr, kTooLarge, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

TEST_F(MemoryTest, VirtualBlocksAreCommittedZeroedAndReleasedWhole) {
    auto* block =
        static_cast<unsigned char*>(VirtualAlloc(nullptr, 10000, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(block[i], 0) << i;
    // 10000 is no multiple of a 4096-byte page, so this touches the last byte asked for, inside
    // the third page.
    block[9999] = 1;
    EXPECT_FALSE(VirtualFree(block, 10000, MEM_RELEASE));  // releasing takes a size of 0
    // A release must name the start of the block. Both refused calls have to leave it allocated,
    // or the next one would fail.
    EXPECT_FALSE(VirtualFree(block + 1, 0, MEM_RELEASE));
    EXPECT_TRUE(VirtualFree(block, 0, MEM_RELEASE));
    SetLastError(0);
    EXPECT_FALSE(VirtualFree(block, 0, MEM_RELEASE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(VirtualAlloc(nullptr, 16, MEM_RESERVE, PAGE_READWRITE), nullptr);
    EXPECT_EQ(VirtualAlloc(nullptr, 16, MEM_COMMIT, 0x02), nullptr);
    void* both = VirtualAlloc(nullptr, 16, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(both, nullptr);
    EXPECT_TRUE(VirtualFree(both, 0, MEM_RELEASE));
}

TEST_F(MemoryTest, LastErrorIsKeptPerThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    // Starts at 1 so that the 0 checked below must have come from the new thread's own last error.
    DWORD seen = 1;
    std::thread([&] {
        seen = GetLastError();
        SetLastError(ERROR_INVALID_HANDLE);
    }).join();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
}  // namespace gyrola::test
