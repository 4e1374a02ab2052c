/*
 * Checks copyFileAtomically: a good copy replaces the target's bytes, while copies from a FIFO,
 * from a missing source or onto a folder return false, keep the old target and leave no extra file
 * in the target folder.
 */
#include "platform/FileCopy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/TestSupport.h"

namespace dl {
namespace {

// Counts the entries directly in a folder, so a temporary file left behind by a copy would raise
// the count.
size_t entriesIn(const std::string& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST(FileCopyTest, CopiesAndReplaces) {
    test::TempDir dir;
    test::writeFile(dir.file("from/a.vdd"), "new bytes");
    test::writeFile(dir.file("to/a.vdd"), "old");
    EXPECT_TRUE(copyFileAtomically(dir.file("from/a.vdd"), dir.file("to/a.vdd")));
    EXPECT_EQ(test::readFile(dir.file("to/a.vdd")), "new bytes");
    // Only a.vdd remains, so the copy left no temporary file next to it.
    EXPECT_EQ(entriesIn(dir.file("to")), 1u);
}

TEST(FileCopyTest, AFailedCopyLeavesTheOldTargetAndNoTemporaryFile) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo.vdd").c_str(), 0644), 0);  // must not block
    test::writeFile(dir.file("to/a.vdd"), "old");
    EXPECT_FALSE(copyFileAtomically(dir.file("fifo.vdd"), dir.file("to/a.vdd")));
    EXPECT_FALSE(copyFileAtomically(dir.file("missing.vdd"), dir.file("to/a.vdd")));
    std::filesystem::create_directories(dir.file("to/folder.vdd"));
    test::writeFile(dir.file("b.vdd"), "b");
    EXPECT_FALSE(copyFileAtomically(dir.file("b.vdd"), dir.file("to/folder.vdd")));
    EXPECT_EQ(test::readFile(dir.file("to/a.vdd")), "old");
    // The two entries are a.vdd and the folder folder.vdd; a third would be a temporary file left
    // by one of the failed copies.
    EXPECT_EQ(entriesIn(dir.file("to")), 2u);
}

}  // namespace
}  // namespace dl
