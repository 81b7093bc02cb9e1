/*
 * Turns argv into a CommandLine record, or into an exit status when the program has to stop. The
 * arguments are first rewritten so that a bare 0/1 option carries its value, then parsed by CLI11;
 * after that the formatting options are read back in the order given, and the remaining
 * combinations are checked by hand. Joining, registering and value parsing all work from
 * OptionTable, so an entry there reaches all three. The test for a filter reads the raw arguments
 * and needs no parse.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "cli/version.h"
#include "options/option_table.h"

namespace vorn::cli {

namespace {

// A flag of the option table's: the option's own names (a word or a
// number; a bare 0/1 flag means 1), or its negative flag (sets 0).
struct FormatFlag {
  // Points into OptionTable(), whose entries must stay where they are as long as the flag is used.
  const OptionSpec* option;
  bool negative;
};

// Splits a comma-separated list of names: "-a,--bb" gives "-a" and "--bb". When no comma is left,
// the end of the text stands in for it, which moves begin past all.size() and ends the loop. An
// empty text gives one empty name.
std::vector<std::string> Names(const char* flags) {
  std::vector<std::string> names;
  std::string all = flags;
  for (size_t begin = 0; begin <= all.size();) {
    size_t comma = std::min(all.find(',', begin), all.size());
    names.push_back(all.substr(begin, comma - begin));
    begin = comma + 1;
  }
  return names;
}

// The text counts only for the positive form. A refused value is thrown as a std::runtime_error,
// which ParseCommandLine prints before it returns status 2.
int32_t FlagValue(const FormatFlag& flag, const std::string& text) {
  if (flag.negative) return 0;
  if (auto value = ParseOptionValue(*flag.option, text, /*withWords=*/true)) return *value;
  throw std::runtime_error(flag.option->FlagName() + ": expected " + flag.option->Expected(true) +
                           ", not '" + text + "'");
}

// Digits with an optional sign, blanks around them: a value, also when it is
// out of range (which is then refused, not taken for a file name).
bool LooksLikeNumber(const std::string& text) {
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return false;
  if (text[i] == '+' || text[i] == '-') ++i;
  // Marks where the digits must begin, so a sign alone is no number: after --multi-item, "-" stays
  // standard input instead of becoming the flag's value.
  const size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i > digits && text.find_first_not_of(" \t", i) == std::string::npos;
}

// A bare 0/1 flag takes the next argument when it is a number, and means 1
// otherwise; CLI11 then sees one "--flag=N" form either way, so
// "--multi-item query.sql" keeps query.sql as a file.
std::vector<std::string> JoinOptionalNumbers(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // From -- on nothing is joined, so a file named like a flag keeps its name; the -- itself is
    // passed on to CLI11.
    if (arg == "--") {
      for (; i < argc; ++i) args.emplace_back(argv[i]);
      break;
    }
    bool joined = false;
    for (const OptionSpec& option : OptionTable()) {
      if (!option.IsFlag()) continue;
      for (const std::string& name : Names(option.flags)) {
        if (arg != name) continue;
        if (i + 1 < argc && LooksLikeNumber(argv[i + 1])) {
          // ++i uses up the number as well: --multi-item 0 a.sql becomes --multi-item=0 and a.sql.
          args.push_back(arg + "=" + argv[++i]);
        } else {
          args.push_back(arg + "=1");
        }
        joined = true;
        break;
      }
      if (joined) break;
    }
    if (!joined) args.push_back(std::move(arg));
  }
  return args;
}

std::string WithPoint(const std::string& ext) { return ext.empty() || ext[0] == '.' ? ext : "." + ext; }

}  // namespace

bool LooksLikeFilter(int argc, char** argv) {
  static const char* const kNotFilters[] = {"-i", "--in-place", "-o", "--output", "--check",
                                            "--diff", "--list", "--dump-tokens", "-r",
                                            "--recursive", "--print-config", "--help", "-h",
                                            "--version"};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Letters run together could hide -i or -o, so such a cluster is never taken for a filter, not
    // even -j4.
    if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-') return false;  // -ir, -oOUT
    // Cut at the = so that --output=x is met as --output; without one, find gives npos and substr
    // keeps the whole argument.
    const std::string name = arg.substr(0, arg.find('='));
    for (const char* n : kNotFilters)
      if (name == n) return false;
    std::error_code ec;
    // The value of an option counts as well: --profile my.ini rules the filter out when my.ini
    // exists. With ec, a failed look counts as no such file instead of throwing.
    if (arg != "-" && std::filesystem::exists(arg, ec)) return false;
  }
  return true;
}

// CLI11 writes some fields straight into line and the others follow after the checks, so line is
// complete only when nothing is returned.
std::optional<int> ParseCommandLine(int argc, char** argv, CommandLine& line) {
  CLI::App app{"Lays out SQL text: pure SQL files, or SQL embedded in C or COBOL source.",
               "vorn-format"};
  app.set_version_flag("--version", std::string("vorn-format ") + VornVersion());
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return "vorn-format: " + std::string(e.what()) + "\nRun with --help for more information.\n";
  });
  app.footer(
      "With no FILE, or with -, standard input is formatted to standard output.\n"
      "Options come from the built-in defaults, the profile (vorn.ini in the XDG\n"
      "config folder, or $VORN_PROFILE), .vorn.ini from the input's folder upwards,\n"
      "--profile, then these flags. Exit status: 0 done, 1 --check or --diff found changes, 2 error.");

  std::string output, dump, profile, stdinName, lines;
  std::vector<std::string> exts;
  std::string column;
  auto* files = app.add_option("FILE", line.inputs, "Files to format (- for standard input)")
                    ->type_name("FILE");
  auto* outOpt = app.add_option("-o,--output", output, "Write the formatted text to OUT (- for standard output)")
                     ->type_name("OUT");
  auto* inPlace = app.add_flag("-i,--in-place", line.inPlace,
                               "Format each FILE in place, its previous text kept in its backup");
  auto* noBackup = app.add_flag("--no-backup", line.noBackup,
                                "With -i: remove the backup once the file is formatted");
  auto* check = app.add_flag("--check", line.check,
                             "Write nothing; list the files that would change (exit 1)");
  auto* diff = app.add_flag("--diff", line.diff,
                            "Write nothing; print what would change as a unified diff (exit 1)");
  auto* stdinOpt = app.add_option("--stdin-filename", stdinName,
                                  "Standard input as if it were PATH: its .vorn.ini, its name in messages")
                       ->type_name("PATH");
  auto* linesOpt = app.add_option("--lines", lines,
                                  "Format only lines A to B (from 1); the rest stays byte for byte")
                       ->type_name("A:B");
  auto* recursive =
      app.add_flag("-r,--recursive", line.recursive, "Format the files under directories");
  // One value for each --ext: otherwise --ext sqc a.sql could take a.sql for a second ending.
  // Repeated options add up, and a comma separates endings within one value.
  app.add_option("--ext", exts, "File endings taken from directories (default .sql)")
      ->delimiter(',')
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name("EXT");
  auto* list = app.add_option("--list", line.jobLists,
                              "A job list: white-space separated paths, \"quoted\" when they hold blanks")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name("FILE.lis");
  app.add_option("-j,--jobs", line.jobs, "Files formatted in parallel (default: processors)")
      ->type_name("N");
  auto* columnOpt = app.add_option("--column", column, "The column the first character stands at")
                        ->type_name("N");
  auto* dumpOpt = app.add_option("--dump-tokens", dump, "Print the scanner's tokens of FILE")
                      ->type_name("FILE");
  auto* verbose = app.add_flag("--verbose", line.verbose, "Show every status text of the engine");
  auto* quiet = app.add_flag("-q,--quiet", line.quiet, "Show errors only");
  verbose->excludes(quiet);
  auto* printConfig =
      app.add_flag("--print-config", line.printConfig, "Print the effective options as an INI section");
  app.add_flag("--no-config", line.noConfig,
               "Skip the profile and .vorn.ini files (built-in defaults)");
  auto* profileOpt = app.add_option("--profile", profile, "Read options from this INI file")
                         ->type_name("FILE");
  outOpt->excludes(inPlace)->excludes(check)->excludes(diff);
  // The kInPlace case beside --lines in format_job.cpp writes nothing and relies on this
  // exclusion.
  inPlace->excludes(check)->excludes(diff)->excludes(linesOpt);
  noBackup->needs(inPlace);

  std::map<const CLI::Option*, FormatFlag> formatFlags;
  for (const OptionSpec& option : OptionTable()) {
    const std::string help = std::string(option.help) + ": " + option.Expected(true);
    // No variable is bound: the values stay in CLI11 and are read after the parse. TakeAll keeps
    // the value of each repetition, which the lookup by occurrence below needs.
    CLI::Option* opt = app.add_option(option.flags, help)
                           ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                           ->type_name(!option.words.empty() ? "WORD|N" : option.IsFlag() ? "[0|1]" : "N");
    opt->group("Formatting options");
    formatFlags[opt] = {&option, false};
    if (option.negativeFlag) {
      const std::string negativeHelp = "The same as " + option.FlagName() + " 0";
      CLI::Option* negative = app.add_flag(option.negativeFlag, negativeHelp);
      negative->group("Formatting options");
      formatFlags[negative] = {&option, true};
    }
  }

  std::vector<std::string> args = JoinOptionalNumbers(argc, argv);
  std::reverse(args.begin(), args.end());  // CLI11 takes them last first
  try {
    app.parse(args);
    // Options in the order given, so that the last of --wrap / --no-wrap wins.
    std::map<const CLI::Option*, size_t> seen;
    for (const CLI::Option* opt : app.parse_order()) {
      auto it = formatFlags.find(opt);
      if (it == formatFlags.end()) continue;
      // parse_order() names an option once for each time it was given, so n picks the value of
      // this occurrence. An option given as 2, then its negative flag, then the option as 4 yields
      // the settings 2, 0, 4, with n at 0 and then 1 for the option.
      size_t n = seen[opt]++;
      const auto& results = opt->results();
      const std::string text = n < results.size() ? results[n] : std::string();
      line.settings.push_back({it->second.option->field, FlagValue(it->second, text)});
    }
  } catch (const CLI::ParseError& e) {
    // Help and version arrive here too, with status 0. Other codes of CLI11 become 2, because 1
    // means that changes were found. This handler must stay ahead of the next one: ParseError is
    // itself a std::runtime_error.
    int status = app.exit(e);
    return status == 0 ? 0 : 2;
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "vorn-format: %s\n", e.what());
    return 2;
  }
  // Checked here rather than by CLI11, whose help would then list it on every option.
  if (*dumpOpt) {
    // A CLI11 option converts to true when it was given. Options outside this list, such as
    // --column, are let through.
    for (const CLI::Option* other : {outOpt, inPlace, check, diff, stdinOpt, linesOpt, files, recursive,
                                     list, printConfig}) {
      if (!*other) continue;
      std::fprintf(stderr, "vorn-format: --dump-tokens takes no other mode nor FILE, not %s\n",
                   other->get_name().c_str());
      return 2;
    }
  }
  if (*outOpt && output != "-") line.outputPath = output;
  if (*stdinOpt) {
    if (std::any_of(line.inputs.begin(), line.inputs.end(), [](auto& in) { return in != "-"; }) ||
        !line.jobLists.empty()) {
      std::fprintf(stderr, "vorn-format: --stdin-filename names standard input; it takes no FILE\n");
      return 2;
    }
    line.stdinFilename = stdinName;
  }
  if (*linesOpt) {
    line.lines = ParseLineRange(lines);
    if (!line.lines) {
      std::fprintf(stderr, "vorn-format: --lines: expected A:B with 1 <= A <= B, not '%s'\n",
                   lines.c_str());
      return 2;
    }
    // No FILE at all is accepted and means standard input; -r and --list are refused even if they
    // would yield a single file.
    if (line.inputs.size() > 1 || line.recursive || !line.jobLists.empty()) {
      std::fprintf(stderr, "vorn-format: --lines takes one input\n");
      return 2;
    }
    if (*columnOpt) {
      std::fprintf(stderr, "vorn-format: --lines takes the column of line A; not with --column\n");
      return 2;
    }
  }
  if (*dumpOpt) line.dumpTokensPath = dump;
  if (*profileOpt) line.profilePath = profile;
  if (*columnOpt) {
    // The column counts like the start indent.
    const OptionSpec& columns = OptionOf(&FormatOptions::startIndent);
    line.column = ParseOptionValue(columns, column, /*withWords=*/false);
    if (!line.column) {
      std::fprintf(stderr, "vorn-format: --column: expected %s, not '%s'\n",
                   columns.Expected(false).c_str(), column.c_str());
      return 2;
    }
  }
  for (const std::string& e : exts)
    if (!e.empty()) line.extensions.push_back(WithPoint(e));
  // Tested after the empty endings were dropped, so an --ext that holds nothing else also falls
  // back to .sql.
  if (line.extensions.empty()) line.extensions.push_back(".sql");
  return std::nullopt;
}

}  // namespace vorn::cli
