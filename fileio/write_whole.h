// Writing a file whole or not at all. The new text goes into a temporary
// file beside the target, is flushed to disk, takes the target's owner,
// group and mode, and is renamed over the target in one step. Through a
// symbolic link the file it names is replaced and the link stays a link.
// Until the commit the target is untouched; a write that is abandoned
// leaves no temporary file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fileio/temporary_file.h"

namespace vorn::fileio {

enum class CommitResult {
  kDone,
  kNotWritten,     // flush, owner or mode failed: the target and its backup are untouched
  kBackupNotMade,  // the backup could not be made: the target and its old backup are untouched
  kNotReplaced,    // the rename over the target failed: the target and its old backup are untouched
};

class Replacement {
 public:
  // Starts a replacement of target; nothing, with error set to the system's
  // reason, when no temporary file can be made beside it.
  static std::optional<Replacement> Begin(const std::string& target, std::string* error);

  // The file replaced: target with symbolic links resolved.
  const std::string& target() const { return target_; }
  // The temporary file that receives the new text, open at fd().
  const std::string& path() const { return temp_.path(); }
  int fd() const { return temp_.fd(); }

  // Puts the new text in place. With a backup name, the target's previous
  // text goes to it in the same step: an old backup is replaced only when
  // the new text is on disk and the rename over the target is certain, and
  // at every instant the previous text is under the target's name or the
  // backup name. An interrupt waits until the commit is done. error: the
  // system's reason for anything but kDone.
  CommitResult Commit(std::string* error, const std::string& backup = {});

 private:
  Replacement(TempFile temp, std::string target) : temp_(std::move(temp)), target_(std::move(target)) {}

  TempFile temp_;
  std::string target_;
};

// The file that path names: symbolic links resolved, or path itself when it
// is no link or its link cannot be resolved (a dangling link is replaced).
std::string ResolveTarget(const std::string& path);

// The mode a new file gets: 0666 less the umask (read at start-up).
mode_t NewFileMode();

// The whole text into target as above.
bool WriteWhole(const std::string& target, std::string_view text, std::string* error);

}  // namespace vorn::fileio
