/*
 * Checks that a file's version follows it through a rename, differs once the file is made again
 * with a time one nanosecond later, though size and seconds are the same, and is empty for a path
 * that no longer exists.
 */
#include "platform/FileVersion.h"

#include "common/ByteNameFolder.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace korvel {
namespace {

TEST(FileVersionTest, ChangesWithTheContentButNotWithTheName)
{
    const test::ByteNameFolder folder;
    ASSERT_TRUE(folder.IsValid());
    folder.MakeFile("a.jpg", 10, 1700000000);
    const auto first = FileVersionOf(folder.PathOf("a.jpg"));
    ASSERT_TRUE(first);
    ASSERT_EQ(::rename(folder.PathOf("a.jpg").c_str(), folder.PathOf("b.jpg").c_str()), 0);
    EXPECT_EQ(FileVersionOf(folder.PathOf("b.jpg")), first);

    folder.MakeFile("b.jpg", 10, 1700000000, 1);
    EXPECT_NE(FileVersionOf(folder.PathOf("b.jpg")), first) << "a nanosecond later";
    EXPECT_FALSE(FileVersionOf(folder.PathOf("a.jpg")));
}

}  // namespace
}  // namespace korvel
