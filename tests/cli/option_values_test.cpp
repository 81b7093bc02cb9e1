// Every option value from outside is checked against the range the options
// dialog allows, from a flag and from each kind of profile file, before any
// file is touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_harness.h"

namespace vorn::testing {
namespace {

// One option under test: its command line flag, its key in a profile file and in the
// --print-config output, and its inclusive bounds.
struct Range {
  const char* flag;
  const char* key;
  int min, max;
};

// The bounds also choose the wording in Expected: a row from 0 to 1 gets the short form, and a row
// with a maximum of 2 needs its own words there.
const Range kRanges[] = {
    {"--alignment", "Alignment", 0, 2},
    {"--keyword-case", "Key Word Case", 0, 2},
    {"--and-or", "And/OR position", 0, 2},
    {"--multi-item", "Multi Item", 0, 1},
    {"--newline-on-select", "New Line On Select", 0, 1},
    {"--newline-after-select", "New Line After Select", 0, 1},
    {"--match-paren", "Match Parenthesis", 0, 1},
    {"--interval", "Interval", -4, 256},
    {"--start-indent", "Starting indentation", 0, 25600},
    {"--wrap-length", "Wrap length", 0, 25600},
    {"--wrap", "Wrap lines", 0, 1},
    {"--tab-width", "Tab width", 1, 256},
};

// Builds the part of the error message that names the allowed values. With words set, --alignment
// gives "left, center, right, or a number from 0 to 2"; without it, as for a profile file, only "a
// number from 0 to 2".
std::string Expected(const Range& r, bool words) {
  if (r.min == 0 && r.max == 1) return "0 or 1";
  std::string named;
  if (words && r.max == 2) {
    const std::string f = r.flag;
    // The last branch serves --and-or, but any other flag with a maximum of 2 would get its words
    // too.
    named = f == "--alignment"      ? "left, center, right, or "
            : f == "--keyword-case" ? "upper, unchanged, lower, or "
                                    : "beginning, end, anywhere, or ";
  }
  return named + "a number from " + std::to_string(r.min) + " to " + std::to_string(r.max);
}

// The failure label shows the source as its number, 0 for kFlag to 3 for kProfileFlag.
enum class Source { kFlag, kUserProfile, kProjectFile, kProfileFlag };

TEST(OptionValues, EachBoundFromEachSource) {
  const char* kFile = "proj/q.sql";
  const std::string kText = "select a from t;\n";
  for (const Range& r : kRanges) {
    // Both bounds, their outer neighbours, a word, a padded number and one past the largest 32-bit
    // int. For Interval the first four are -4, 256, -5 and 257.
    const std::string cases[] = {std::to_string(r.min), std::to_string(r.max),
                                 std::to_string(r.min - 1), std::to_string(r.max + 1), "abc",
                                 "  " + std::to_string(r.max) + "\t", "2147483648"};
    for (const std::string& value : cases) {
      // The two texts are ruled out first because std::stoi would throw on them. It skips leading
      // blanks and stops at the tab, so the padded maximum counts as good.
      const bool good = value != "abc" && value != "2147483648" &&
                        std::stoi(value) >= r.min && std::stoi(value) <= r.max;
      for (Source source : {Source::kFlag, Source::kUserProfile, Source::kProjectFile,
                            Source::kProfileFlag}) {
        // A new folder for each run, so that no profile written for another source or value is
        // still there to be read.
        CliFolder folder;
        folder.Write(kFile, kText);
        const std::string section = "[Formatting Options]\n" + std::string(r.key) + "=" + value + "\n";
        // A good value must come out in the options; a bad one must stop -i.
        std::vector<std::string> args = {good ? "--print-config" : "-i", kFile};
        // What the error message must start with: the program and flag, or the profile file and
        // key.
        std::string where;
        switch (source) {
          case Source::kFlag:
            // Joined by "=", the value stays in one argument even when it starts with a minus sign
            // or blanks.
            args.insert(args.begin(), std::string(r.flag) + "=" + value);
            where = "vorn-format: " + std::string(r.flag);
            break;
          case Source::kUserProfile:
            folder.Write("~/.config/vorn.ini", section);
            where = folder.Path("~/.config/vorn.ini").string() + ": " + r.key;
            break;
          case Source::kProjectFile:
            folder.Write("proj/.vorn.ini", section);
            where = folder.Path("proj/.vorn.ini").string() + ": " + r.key;
            break;
          case Source::kProfileFlag:
            folder.Write("extra.ini", section);
            // The message names this file as the argument does, while the two profiles above
            // appear with their full path.
            args.insert(args.begin(), {"--profile", "extra.ini"});
            where = std::string("extra.ini: ") + r.key;
            break;
        }
        const std::string label = std::string(r.key) + "=" + value + " from source " +
                                  std::to_string(static_cast<int>(source));
        CliRun run = folder.Run(args);
        if (good) {
          EXPECT_EQ(run.status, 0) << label << "\n" << run.err;
          EXPECT_EQ(run.err, "") << label;
          // The options are printed as plain numbers, so the padded "  2\t" for Alignment must
          // come out as "Alignment=2".
          const std::string line = std::string(r.key) + "=" + std::to_string(std::stoi(value)) + "\n";
          EXPECT_NE(run.out.find(line), std::string::npos) << label << "\n" << run.out;
          continue;
        }
        EXPECT_EQ(run.status, 2) << label;
        EXPECT_EQ(run.err, where + ": expected " + Expected(r, source == Source::kFlag) + ", not '" +
                               value + "'\n")
            << label;
        // Nothing is touched.
        EXPECT_EQ(folder.Read(kFile), kText) << label;
        // The backup that -i makes has "~" in place of the name's last letter; finding one would
        // mean that the file had been replaced.
        EXPECT_FALSE(folder.Read("proj/q.sq~")) << label;
      }
    }
  }
}

// The flags' named values and the bare form of a 0/1 flag.
TEST(OptionValues, WordsAndBareFlags) {
  CliFolder folder;
  // --match-paren is followed by another flag, so it has no value of its own and must come out as
  // 1. The 25600 for --column is the largest value accepted.
  CliRun run = folder.Run({"--print-config", "--no-config", "--keyword-case", "lower", "--no-wrap",
                           "--tab-width", "3", "--match-paren", "--column", "25600"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Key Word Case=2\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Wrap lines=0\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Tab width=3\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Match Parenthesis=1\n"), std::string::npos) << run.out;

  // A number after a bare flag is its value, also out of range.
  run = folder.Run({"--no-config", "--multi-item", "2", "q.sql"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "vorn-format: --multi-item: expected 0 or 1, not '2'\n");

  run = folder.Run({"--no-config", "--column", "25601"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "vorn-format: --column: expected a number from 0 to 25600, not '25601'\n");
  // A word is no value in a file: the desktop would read it as 0.
  folder.Write("~/.config/vorn.ini", "[Formatting Options]\nAlignment=right\n");
  // Without --no-config, so that the user profile just written is read.
  run = folder.Run({"--print-config"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("Alignment: expected a number from 0 to 2, not 'right'"), std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace vorn::testing
