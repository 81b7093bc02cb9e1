// The ten settings in the profile: fallbacks, round trips, verbatim key names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "options/profile.h"
#include "tests/support/fault_disk.h"
#include "tests/support/temporary_folder.h"

namespace vorn {
namespace {

// Each test gets a temporary folder of its own and a path in it where no file exists until Write
// or a Save makes one. Tests put raw text there, or let one Profile save, then mostly read back
// through a second Profile on the same path, so that what they compare comes from the disk. The
// path's initializer calls the folder object, so the folder must stay declared first.
class ProfileTest : public ::testing::Test {
 protected:
  void Write(const std::string& text) { testing::WriteFile(path_, text); }
  std::string Read() const { return testing::ReadFile(path_); }

  testing::TempDir dir_;
  std::string path_ = dir_.File("vorn.ini");
};

TEST_F(ProfileTest, MissingProfileGivesTheFallbacks) {
  Profile profile(path_);
  // Both values differ from what a load must give, so equality below shows that the loader
  // overwrites them: 99 has to become 5, and 2 the record's default.
  FormatOptions options{.interval = 99, .keywordCase = 2};
  LoadFormatOptions(profile, options);
  FormatOptions expected;
  expected.interval = 5;  // the loader's fallback, not the record's 4
  EXPECT_EQ(options, expected);
}

TEST_F(ProfileTest, ValuesLoadUncheckedAndNegativesRoundTrip) {
  Write("[Formatting Options]\nAlignment=7\nInterval=-4\nWrap length=30000\nKey Word Case=2\n"
        "And/OR position=1\nMulti Item=0\n");
  Profile profile(path_);
  FormatOptions options;
  LoadFormatOptions(profile, options);
  EXPECT_EQ(options.alignment, 7);
  EXPECT_EQ(options.interval, -4);
  EXPECT_EQ(options.wrapLength, 30000);
  EXPECT_EQ(options.keywordCase, 2);
  EXPECT_EQ(options.andOrPosition, 1);
  EXPECT_EQ(options.multiItem, 0);
  EXPECT_EQ(options.matchParenthesis, 1);  // missing: fallback

  SaveFormatOptions(profile, options);
  ASSERT_TRUE(profile.Save());
  // A second object has to parse the saved text, so -4 must survive being written and read again,
  // not just stay in memory.
  Profile again(path_);
  FormatOptions reloaded;
  LoadFormatOptions(again, reloaded);
  EXPECT_EQ(reloaded, options);
}

TEST_F(ProfileTest, SaveWritesAllTenKeysVerbatim) {
  {
    Profile profile(path_);
    SaveFormatOptions(profile, FormatOptions{});
    ASSERT_TRUE(profile.Save());
  }
  const std::string text = Read();
  // Interval=4 comes from the record passed in. The fallback of 5 plays a part only in loading.
  for (const char* line : {"[Formatting Options]", "Alignment=0", "Key Word Case=0", "And/OR position=0",
                           "Multi Item=1", "New Line On Select=0", "New Line After Select=0",
                           "Match Parenthesis=1", "Interval=4", "Starting indentation=0",
                           "Wrap length=80"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  // Settings that have no key are not written.
  EXPECT_EQ(text.find("Tab"), std::string::npos);
}

TEST_F(ProfileTest, OtherSectionsSurviveASave) {
  Write("[Config]\nBat List=/home/u/jobs.lis\n[Recent File List]\nFile1=/tmp/a.txt\n");
  {
    Profile profile(path_);
    SaveFormatOptions(profile, FormatOptions{});
    ASSERT_TRUE(profile.Save());
  }
  Profile profile(path_);
  EXPECT_EQ(profile.GetString("Config", "Bat List"), "/home/u/jobs.lis");
  EXPECT_EQ(profile.GetString("Recent File List", "File1"), "/tmp/a.txt");
}

TEST_F(ProfileTest, SaveKeepsWhatAnotherWriterSavedMeanwhile) {
  Write("[Recent File List]\nFile1=/old.txt\n");
  // Both objects must be made before either saves. If the editor wrote back only its start-up
  // copy, the 9 would be lost and the reread below would give 0.
  Profile editor(path_);  // read at start-up, saved at exit
  Profile other(path_);
  SaveFormatOptions(other, FormatOptions{.interval = 9});
  ASSERT_TRUE(other.Save());
  editor.WriteString("Recent File List", "File1", "/new.txt");
  ASSERT_TRUE(editor.Save());
  Profile reread(path_);
  EXPECT_EQ(reread.GetInt(kFormattingOptionsSection, "Interval", 0), 9);
  EXPECT_EQ(reread.GetString("Recent File List", "File1"), "/new.txt");
  EXPECT_EQ(editor.GetInt(kFormattingOptionsSection, "Interval", 0), 9);  // reads the file now
}

TEST_F(ProfileTest, SaveKeepsALinkedProfileAndItsPermissions) {
  const std::string real = dir_.File("dotfiles.ini");
  // The unnamed stream closes at the end of this statement, so the text is in the file before the
  // profile reads it.
  std::ofstream(real) << "[Config]\nBat List=/j.lis\n";
  std::filesystem::permissions(real, std::filesystem::perms(0640));
  std::filesystem::create_symlink(real, path_);
  Profile profile(path_);
  profile.WriteInt("S", "k", 1);
  ASSERT_TRUE(profile.Save());
  // This looks at the path itself. A save that renamed a new file over the link would leave a
  // regular file here.
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
  EXPECT_EQ(std::filesystem::status(real).permissions(), std::filesystem::perms(0640));
  Profile reread(real);
  EXPECT_EQ(reread.GetInt("S", "k", 0), 1);
  EXPECT_EQ(reread.GetString("Config", "Bat List"), "/j.lis");
}

TEST_F(ProfileTest, IntegerTextIsReadLikeThePlatformReader) {
  // Leading blanks are skipped and reading stops at the first character that is no digit, so "
  // 12abc" gives 12. A key that is present without digits gives 0; only an absent key gives the
  // caller's 9.
  Write("[S]\na= 12abc\nb=abc\nc=-3\n");
  Profile profile(path_);
  EXPECT_EQ(profile.GetInt("S", "a", 9), 12);
  EXPECT_EQ(profile.GetInt("S", "b", 9), 0);
  EXPECT_EQ(profile.GetInt("S", "c", 9), -3);
  EXPECT_EQ(profile.GetInt("S", "missing", 9), 9);
}

TEST_F(ProfileTest, SaveCreatesTheFolder) {
  const std::string nested = (dir_.path() / "config" / "vorn" / "vorn.ini").string();
  Profile profile(nested);
  profile.WriteInt("S", "k", 1);
  ASSERT_TRUE(profile.Save());
  EXPECT_EQ(Profile(nested).GetInt("S", "k", 0), 1);
}

TEST_F(ProfileTest, AppProfileOperations) {
  SetAppProfile(nullptr);
  FormatOptions before = formatOptions;
  LoadFormatOptions();  // no application profile: nothing changes
  EXPECT_EQ(formatOptions, before);

  Profile profile(path_);
  // The application profile now refers to a local object, so it must be cleared before this test
  // returns.
  SetAppProfile(&profile);
  formatOptions.interval = -2;
  SaveFormatOptions();
  // Resetting the global record makes sure that the -2 checked below can only come from the file.
  formatOptions = FormatOptions{};
  LoadFormatOptions(Profile(path_), formatOptions);
  EXPECT_EQ(formatOptions.interval, -2);
  SetAppProfile(nullptr);
  formatOptions = FormatOptions{};
}

TEST(DefaultProfilePathTest, FollowsTheEnvironment) {
  const char* saved = std::getenv("VORN_PROFILE");
  // The text is copied because changing the environment may invalidate the pointer from getenv.
  const std::string savedValue = saved ? saved : "";
  setenv("VORN_PROFILE", "/x/p.ini", 1);
  EXPECT_EQ(DefaultProfilePath(), "/x/p.ini");
  // VORN_PROFILE wins over the configuration folder, so it has to go before the second rule can
  // show.
  unsetenv("VORN_PROFILE");
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(DefaultProfilePath(), "/cfg/vorn.ini");
  if (saved) setenv("VORN_PROFILE", savedValue.c_str(), 1);
}

// A save that cannot finish (a full disk, a failed flush or rename) says so
// and leaves the profile as it was, with its mode, and nothing beside it.
TEST_F(ProfileTest, AFailedSaveLeavesTheProfile) {
  using testing::DiskOp;
  const testing::Fault faults[] = {{DiskOp::kMakeTemp, 1, ENOSPC}, {DiskOp::kWrite, 1, ENOSPC},
                                   {DiskOp::kSync, 1, EIO}, {DiskOp::kRename, 1, EIO}};
  const std::string old = "[Formatting Options]\nInterval=7\n";
  for (const testing::Fault& f : faults) {
    // The retry that ends each round changes the file, so every round starts by restoring it.
    Write(old);
    std::filesystem::permissions(path_, std::filesystem::perms(0640));
    Profile profile(path_);
    SaveFormatOptions(profile, FormatOptions{});
    {
      // The fault lasts only as long as this object, so the checks and the retry below run on a
      // working disk.
      testing::FaultDisk disk(f);
      EXPECT_FALSE(profile.Save()) << testing::DiskOpName(f.op);
    }
    EXPECT_EQ(Read(), old) << testing::DiskOpName(f.op);
    EXPECT_EQ(std::filesystem::status(path_).permissions(), std::filesystem::perms(0640));
    // One entry means the profile alone; a temporary file left behind would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1) << testing::DiskOpName(f.op);
    // The same object saves again without its options being set anew, so a failed save must not
    // drop the pending changes: Interval goes from 7 to 4.
    EXPECT_TRUE(profile.Save());
    EXPECT_NE(Read(), old);
  }
}

}  // namespace
}  // namespace vorn
