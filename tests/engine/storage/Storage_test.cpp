/*
 * Exercises a file store that is addressed by a folder enum plus a relative name, and that reports
 * failure as false or an empty optional. Each test builds its own temporary folders, so no test
 * sees files left by another. Content is written and then read back through the same object, and
 * one check looks at the disk directly to confirm where a nested name lands.
 */
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "support/DriverProcess.h"

namespace tarvok::engine {
namespace {

namespace fs = std::filesystem;

// Members are built in declaration order, so the three temporary folders must stay above storage,
// whose initializer reads their paths. Destruction runs in reverse, so storage goes first.
struct Folders {
  test::TempFolder docs, tmp, res;
  Storage storage{docs.path(), tmp.path(), res.path()};
};

TEST(Storage, WritesReadsAndRemovesInEachFolder) {
  Folders f;
  EXPECT_FALSE(f.storage.read(Folder::Documents, "settings1").has_value());
  ASSERT_TRUE(f.storage.write(Folder::Documents, "settings1", R"({"a":1})"));
  EXPECT_EQ(f.storage.read(Folder::Documents, "settings1"), R"({"a":1})");
  ASSERT_TRUE(f.storage.write(Folder::Temporary, "cache/promo", "bytes"));
  EXPECT_TRUE(fs::exists(fs::path(f.tmp.path()) / "cache" / "promo"));
  EXPECT_TRUE(f.storage.remove(Folder::Temporary, "cache/promo"));
  EXPECT_FALSE(f.storage.exists(Folder::Temporary, "cache/promo"));
  LogCapture quiet;
  EXPECT_FALSE(f.storage.write(Folder::Resource, "x/1.png", "no")) << "resources are read-only";
}

TEST(Storage, AWriteInterruptedBeforeItsRenameLeavesTheOldFileWhole) {
  Folders f;
  ASSERT_TRUE(f.storage.write(Folder::Documents, "coins", R"({"resources":{"pins":5}})"));
  f.storage.setCrashBeforeRename(true);
  // The cut-off JSON stands for a half-written file. Since the write fails before the rename, the
  // read below must still give the complete text with 5 pins.
  EXPECT_FALSE(f.storage.write(Folder::Documents, "coins", R"({"resources":{"pi)"));
  f.storage.setCrashBeforeRename(false);
  EXPECT_EQ(f.storage.read(Folder::Documents, "coins"), R"({"resources":{"pins":5}})");
  // The next write goes through and replaces it whole.
  ASSERT_TRUE(f.storage.write(Folder::Documents, "coins", R"({"resources":{"pins":4}})"));
  EXPECT_EQ(f.storage.read(Folder::Documents, "coins"), R"({"resources":{"pins":4}})");
}

TEST(Storage, NamesThatLeaveTheirFolderAreRefused) {
  Folders f;
  LogCapture log;
  // "a/../../b" steps down one level and up two, so it ends outside the folder although it starts
  // inside. The empty name is refused as well.
  for (const char* bad : {"../escape", "/etc/passwd", "a/../../b", "", ".."}) {
    EXPECT_FALSE(f.storage.path(Folder::Documents, bad).has_value()) << bad;
    EXPECT_FALSE(f.storage.write(Folder::Documents, bad, "x")) << bad;
    EXPECT_FALSE(f.storage.read(Folder::Resource, bad).has_value()) << bad;
  }
  EXPECT_NE(log.text().find("[storage]"), std::string::npos);
  EXPECT_TRUE(f.storage.path(Folder::Documents, "map/level_mapper").has_value());
}

}  // namespace
}  // namespace tarvok::engine
