#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "cli/version.h"

namespace vorn::cli {

namespace {

struct Word {
  const char* word;
  int32_t value;
};

enum class ValueKind {
  kNumber,          // --interval N
  kWordOrNumber,    // --alignment left|center|right|N
  kOptionalNumber,  // --multi-item [N], bare means 1
  kFixed,           // --no-wrap: no value, sets `fixed`
};

struct FormatFlag {
  const char* name;
  int32_t FormatOptions::*field;
  ValueKind kind;
  const char* help;
  std::vector<Word> words = {};
  int32_t fixed = 0;
};

const std::vector<FormatFlag>& FormatFlags() {
  using F = FormatOptions;
  static const std::vector<FormatFlag> flags = {
      {"--alignment", &F::alignment, ValueKind::kWordOrNumber,
       "Keyword placement in its field: left, center, right (or 0, 1, 2)",
       {{"left", 0}, {"center", 1}, {"right", 2}}},
      {"--keyword-case", &F::keywordCase, ValueKind::kWordOrNumber,
       "Keyword case: upper, unchanged, lower (or 0, 1, 2)",
       {{"upper", 0}, {"unchanged", 1}, {"lower", 2}}},
      {"--and-or", &F::andOrPosition, ValueKind::kWordOrNumber,
       "AND/OR placement: beginning, end, anywhere (or 0, 1, 2)",
       {{"beginning", 0}, {"end", 1}, {"anywhere", 2}}},
      {"--multi-item", &F::multiItem, ValueKind::kOptionalNumber,
       "List items follow each other on one line (N: 0 or 1)"},
      {"--no-multi-item", &F::multiItem, ValueKind::kFixed, "A line break after every list comma", {}, 0},
      {"--newline-on-select", &F::newLineOnSelect, ValueKind::kOptionalNumber,
       "Every SELECT starts on a new line"},
      {"--no-newline-on-select", &F::newLineOnSelect, ValueKind::kFixed, "SELECT stays on the current line", {}, 0},
      {"--newline-after-select", &F::newLineAfterSelect, ValueKind::kOptionalNumber,
       "A line break after every clause keyword"},
      {"--no-newline-after-select", &F::newLineAfterSelect, ValueKind::kFixed,
       "Clause items follow their keyword", {}, 0},
      {"--match-paren", &F::matchParenthesis, ValueKind::kOptionalNumber,
       "A closing parenthesis under its opening one"},
      {"--no-match-paren", &F::matchParenthesis, ValueKind::kFixed,
       "Closing parentheses stay in the running text", {}, 0},
      {"--interval", &F::interval, ValueKind::kNumber, "Columns between keyword field and items"},
      {"--start-indent", &F::startIndent, ValueKind::kNumber, "Column at which statements begin"},
      {"--wrap-length", &F::wrapLength, ValueKind::kNumber, "Wrap limit in columns"},
      {"--wrap", &F::wrapLines, ValueKind::kFixed, "Wrap long lines", {}, 1},
      {"--no-wrap", &F::wrapLines, ValueKind::kFixed, "Do not wrap long lines", {}, 0},
      {"--wrap-lines", &F::wrapLines, ValueKind::kNumber, "Wrapping on (1) or off (0)"},
      {"--tab-width", &F::tabWidth, ValueKind::kNumber, "Columns a tab counts for"},
  };
  return flags;
}

int32_t FlagValue(const FormatFlag& flag, const std::string& text) {
  if (flag.kind == ValueKind::kFixed) return flag.fixed;
  for (const Word& w : flag.words)
    if (text == w.word) return w.value;
  if (auto n = ParseInt32(text)) return *n;
  std::string expected = "a number";
  if (!flag.words.empty()) {
    expected.clear();
    for (const Word& w : flag.words) expected += std::string(w.word) + ", ";
    expected += "or a number";
  }
  throw std::runtime_error(std::string(flag.name) + ": expected " + expected + ", not '" + text + "'");
}

// A bare optional-number flag takes the next argument when it is a number,
// and means 1 otherwise; CLI11 then sees one "--flag=N" form either way, so
// "--multi-item query.sql" keeps query.sql as a file.
std::vector<std::string> JoinOptionalNumbers(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      for (; i < argc; ++i) args.emplace_back(argv[i]);
      break;
    }
    bool joined = false;
    for (const FormatFlag& flag : FormatFlags()) {
      if (flag.kind != ValueKind::kOptionalNumber || arg != flag.name) continue;
      if (i + 1 < argc && ParseInt32(argv[i + 1])) {
        args.push_back(arg + "=" + argv[++i]);
      } else {
        args.push_back(arg + "=1");
      }
      joined = true;
      break;
    }
    if (!joined) args.push_back(std::move(arg));
  }
  return args;
}

std::string WithPoint(const std::string& ext) { return ext.empty() || ext[0] == '.' ? ext : "." + ext; }

}  // namespace

std::optional<int32_t> ParseInt32(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}

std::optional<int> ParseCommandLine(int argc, char** argv, CommandLine& line) {
  CLI::App app{"Lays out SQL text: pure SQL files, or SQL embedded in C or COBOL source.",
               "vorn-format"};
  app.set_version_flag("--version", std::string("vorn-format ") + VornVersion());
  app.footer(
      "With no FILE, or with -, standard input is formatted to standard output.\n"
      "Options come from the built-in defaults, the profile (vorn.ini in the XDG\n"
      "config folder, or $VORN_PROFILE), .vorn.ini from the input's folder upwards,\n"
      "--profile, then these flags. Exit status: 0 done, 1 --check found changes, 2 error.");

  std::string output, dump, profile;
  std::vector<std::string> exts;
  int32_t column = 0;
  app.add_option("FILE", line.inputs, "Files to format (- for standard input)")->type_name("FILE");
  auto* outOpt = app.add_option("-o,--output", output, "Write the formatted text to OUT")
                     ->type_name("OUT");
  auto* inPlace = app.add_flag("-i,--in-place", line.inPlace,
                               "Format each FILE in place, its previous text kept in its backup");
  auto* noBackup = app.add_flag("--no-backup", line.noBackup,
                                "With -i: remove the backup once the file is formatted");
  auto* check = app.add_flag("--check", line.check,
                             "Write nothing; list the files that would change (exit 1)");
  app.add_flag("-r,--recursive", line.recursive, "Format the files under directories");
  app.add_option("--ext", exts, "File endings taken from directories (default .sql)")
      ->delimiter(',')
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name("EXT");
  app.add_option("--list", line.jobLists, "A job list: white-space separated paths")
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
  app.add_flag("--print-config", line.printConfig, "Print the effective options as an INI section");
  app.add_flag("--no-config", line.noConfig,
               "Skip the profile and .vorn.ini files (built-in defaults)");
  auto* profileOpt = app.add_option("--profile", profile, "Read options from this INI file")
                         ->type_name("FILE");
  outOpt->excludes(inPlace)->excludes(check);
  inPlace->excludes(check);
  noBackup->needs(inPlace);

  std::map<const CLI::Option*, const FormatFlag*> formatFlags;
  for (const FormatFlag& flag : FormatFlags()) {
    CLI::Option* opt;
    if (flag.kind == ValueKind::kFixed) {
      opt = app.add_flag(flag.name, flag.help);
    } else {
      opt = app.add_option(flag.name, flag.help)
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                ->type_name(flag.kind == ValueKind::kWordOrNumber ? "WORD|N"
                           : flag.kind == ValueKind::kOptionalNumber ? "[N]"
                                                                     : "N");
    }
    opt->group("Formatting options");
    formatFlags[opt] = &flag;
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
      size_t n = seen[opt]++;
      const auto& results = opt->results();
      const std::string text = n < results.size() ? results[n] : std::string();
      line.settings.push_back({it->second->field, FlagValue(*it->second, text)});
    }
  } catch (const CLI::ParseError& e) {
    int status = app.exit(e);
    return status == 0 ? 0 : 2;
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "vorn-format: %s\n", e.what());
    return 2;
  }
  if (*outOpt) line.outputPath = output;
  if (*dumpOpt) line.dumpTokensPath = dump;
  if (*profileOpt) line.profilePath = profile;
  if (*columnOpt) line.column = column;
  for (const std::string& e : exts)
    if (!e.empty()) line.extensions.push_back(WithPoint(e));
  if (line.extensions.empty()) line.extensions.push_back(".sql");
  return std::nullopt;
}

}  // namespace vorn::cli
