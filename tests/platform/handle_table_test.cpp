#include "kernel/handle_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gyrola::device {
namespace {

// Two tables as the kernel has them (its objects, the registry's keys), on this build's pointer
// width: neither takes the other's handles, nor a closed one after its slot has come back.
TEST(TaggedHandleTableTest, TablesRefuseForeignAndClosedHandles) {
    TaggedHandleTable<std::string> files(0x4B);
    TaggedHandleTable<std::string> keys(0x52);
    const std::uintptr_t file = files.Add(std::make_shared<std::string>("file"));
    const std::uintptr_t key = keys.Add(std::make_shared<std::string>("key"));
    for (const std::uintptr_t handle : {file, key}) {
        EXPECT_NE(handle, 0u);
        EXPECT_NE(handle, ~std::uintptr_t{0});
    }
    EXPECT_EQ(file >> (sizeof(std::uintptr_t) * 8 - 8), 0x4Bu);
    EXPECT_EQ(*files.Find(file), "file");
    EXPECT_EQ(files.Find(key), nullptr);
    EXPECT_EQ(keys.Find(file), nullptr);
    EXPECT_EQ(keys.Remove(file), nullptr);

    ASSERT_EQ(*files.Remove(file), "file");
    const std::uintptr_t again = files.Add(std::make_shared<std::string>("again"));
    EXPECT_NE(again, file);  // the same slot, the next generation
    EXPECT_EQ(files.Find(file), nullptr);
    EXPECT_EQ(*files.Find(again), "again");
}

// A table holds thousands of live handles at once on every pointer width.
TEST(TaggedHandleTableTest, ThousandsOfHandlesStayLive) {
    TaggedHandleTable<int> table(0x4B);
    std::vector<std::uintptr_t> handles;
    for (int i = 0; i < 4000; ++i) handles.push_back(table.Add(std::make_shared<int>(i)));
    for (int i = 0; i < 4000; ++i) {
        ASSERT_NE(handles[i], 0u) << i;
        ASSERT_EQ(*table.Find(handles[i]), i);
    }
}

}  // namespace
}  // namespace gyrola::device
