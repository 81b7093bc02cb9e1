/*
 * Converts between a job list's text and a vector of paths, and holds the rules for comparing and
 * removing entries. ParseJobList and JobListText must agree on quoting, or a saved path would read
 * back as something else.
 */
#include "batch/job_list.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "fileio/copy_read.h"
#include "fileio/disk.h"

namespace vorn {

namespace {

// The white space that separates the words of a job list.
bool IsBlank(char c) {
  // A fixed set, independent of the locale; bytes of non-ASCII characters are never separators.
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool NeedsQuotes(std::string_view entry) {
  return std::any_of(entry.begin(), entry.end(), IsBlank);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

std::vector<std::string> ParseJobList(std::string_view text) {
  std::vector<std::string> entries;
  size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    std::string_view word;
    if (text[i] == '"') {
      size_t close = text.find('"', i + 1);
      // An unclosed quote takes the rest of the text as its word; i then ends past text.size(),
      // which stops the loop.
      if (close == std::string_view::npos) close = text.size();
      word = text.substr(i + 1, close - i - 1);
      // The closing quote ends the word even without a blank after it: "a b.sql"c gives a b.sql
      // and then c.
      i = close + 1;
    } else {
      size_t end = i;
      while (end < text.size() && !IsBlank(text[end])) ++end;
      // A quote inside an unquoted word is an ordinary character, so a"b.sql reads as it stands.
      word = text.substr(i, end - i);
      i = end;
    }
    if (!word.empty() && word.find('\0') == std::string_view::npos) entries.emplace_back(word);
  }
  return entries;
}

bool ReadJobList(const std::string& path, std::vector<std::string>& entries) {
  entries.clear();
  // Not even opened unless it is a file: a pipe would block the reader.
  fileio::Disk& disk = fileio::CurrentDisk();
  struct stat st;
  // Checked by name here and again on the descriptor after opening, as the path may come to name
  // something else in between.
  if (disk.Stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = disk.Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  std::string text;
  // Half a list would be taken for the whole.
  const bool read = disk.FileStat(fd, &st) == 0 && S_ISREG(st.st_mode) && fileio::ReadAll(fd, text);
  // Closed before the result is tested, so a failed read does not leak the descriptor.
  disk.Close(fd);
  if (!read) return false;
  entries = ParseJobList(text);
  return true;
}

std::string JobListText(const std::vector<std::string>& entries, std::vector<std::string>* left) {
  std::string text;
  // Last to first is also the order in which RunBatch formats the entries.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const std::string& entry = *it;
    if (entry.empty()) continue;
    const bool quoted = NeedsQuotes(entry);
    const size_t quote = entry.find('"');
    // So a"b.sql is written bare, while a "b.sql, with its blank, is left out: its own quote would
    // end the quoted word early.
    if ((quoted && quote != std::string::npos) || quote == 0) {
      if (left) left->push_back(entry);
      continue;
    }
    if (quoted) text += '"';
    text += entry;
    if (quoted) text += '"';
    text += "\r\n";
  }
  return text;
}

bool SameEntry(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool AddEntry(std::vector<std::string>& entries, const std::string& path) {
  for (const std::string& entry : entries)
    if (SameEntry(entry, path)) return false;
  entries.push_back(path);
  return true;
}

std::vector<int> RemovalOrder(const std::vector<int>& selectedAscending) {
  size_t count = std::min(selectedAscending.size(), kMaxRemovedAtOnce);
  // Steps back from rend() by count, which reads the lowest count indices in reverse: {1, 4, 7}
  // gives 7, 4, 1, and under a limit of 2 it would give 4, 1.
  return std::vector<int>(selectedAscending.rend() - long(count), selectedAscending.rend());
}

}  // namespace vorn
