// FileScanInput: block reads from a C stream, optionally reading CR LF as LF.
#include <sys/stat.h>

#include <cstdio>

#include "engine/scanner.h"

namespace vorn {

FileScanInput::FileScanInput(FILE* file, bool translateCrLf, long startOffset)
    : file_(file), translateCrLf_(translateCrLf), startOffset_(startOffset) {}

size_t FileScanInput::Read(char* dst, size_t max) {
  if (max == 0) return 0;
  size_t count = std::fread(dst, 1, max, file_);
  if (!translateCrLf_ || count == 0) return count;
  size_t out = 0;
  for (size_t i = 0; i < count; ++i) {
    if (dst[i] == '\r') {
      if (i + 1 < count) {
        if (dst[i + 1] == '\n') continue;  // the LF is copied next
      } else {
        // A CR ends the block: its follower decides. Looking ahead by one
        // byte keeps the block within max, also when max is 1.
        int follower = std::getc(file_);
        if (follower == '\n') {
          dst[out++] = '\n';
          continue;
        }
        if (follower != EOF) std::ungetc(follower, file_);
      }
    }
    dst[out++] = dst[i];
  }
  return out;
}

bool FileScanInput::Failed() const { return std::ferror(file_) != 0; }

void FileScanInput::Rewind() {
  std::rewind(file_);
  if (startOffset_ > 0) std::fseek(file_, startOffset_, SEEK_SET);
  std::clearerr(file_);
}

int64_t FileScanInput::SizeHint() const {
  struct stat st;
  if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size) - startOffset_;
}

}  // namespace vorn
