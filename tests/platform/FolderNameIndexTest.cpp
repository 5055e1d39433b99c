#include "platform/FolderNameIndex.h"

#include "common/ByteNameFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace korvel {
namespace {

// The index answers as the folder's own lookup does, without asking the folder.
TEST(FolderNameIndex, FindsEveryEntryAsTheFolderHoldsIt)
{
    const test::ByteNameFolder folder;
    ASSERT_TRUE(folder.IsValid());
    folder.MakeFile("IMG_4001.JPG");
    folder.MakeFile(".versteckt");
    folder.MakeFile("caf\xE9.txt");
    folder.MakeFolder("Ordner");
    folder.MakeLink("nirgends", "kaputt");
    FolderNameIndex index(folder.Path());
    ASSERT_TRUE(index.Complete());
    EXPECT_FALSE(index.IgnoresCase()) << "a temporary folder tells case";
    EXPECT_EQ(index.size(), 5u);
    for (const char* name : {"IMG_4001.JPG", ".versteckt", "caf\xE9.txt", "Ordner", "kaputt", ".", ".."})
        EXPECT_TRUE(index.EntryExists(name)) << name;
    for (const char* name : {"img_4001.jpg", "IMG_4001", "nirgends", "Ordner/", "", "caf\xC3\xA9.txt"})
        EXPECT_FALSE(index.EntryExists(name)) << name;

    // What happens afterwards is not in it: it shows the folder as it was read.
    folder.MakeFile("neu.txt");
    EXPECT_FALSE(index.EntryExists("neu.txt"));
    EXPECT_EQ(index.NameMax(), static_cast<std::size_t>(::pathconf(folder.Path().c_str(), _PC_NAME_MAX)));
}

// Two names of one file that differ only in case, as hard links give them, must not make
// a folder that tells case look as if it ignored case.
TEST(FolderNameIndex, TwoSpellingsOfOneFileStillTellCase)
{
    const test::ByteNameFolder folder;
    folder.MakeFile("Foto.jpg");
    ASSERT_EQ(::link(folder.PathOf("Foto.jpg").c_str(), folder.PathOf("fOTO.JPG").c_str()), 0);
    FolderNameIndex index(folder.Path());
    EXPECT_FALSE(index.IgnoresCase());
    EXPECT_FALSE(index.EntryExists("FOTO.JPG"));
}

TEST(FolderNameIndex, AReadThatIsEndedOrFailsIsIncomplete)
{
    const test::ByteNameFolder folder;
    for (int i = 0; i < 3000; ++i)
        folder.MakeFile("f" + std::to_string(i));
    int asked = 0;
    const FolderNameIndex ended(folder.Path(), [&] { return ++asked < 2; });
    EXPECT_FALSE(ended.Complete());
    EXPECT_EQ(ended.size(), 0u);

    FolderNameIndex missing(folder.PathOf("gibt es nicht"));
    EXPECT_FALSE(missing.Complete());
    EXPECT_FALSE(missing.EntryExists("f1"));
}

}  // namespace
}  // namespace korvel
