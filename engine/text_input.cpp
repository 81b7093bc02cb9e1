// TextInput: CR LF read as LF and a byte-order mark passed over; FileInput:
// block reads from a C stream.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "engine/scanner.h"

namespace vorn {

TextInput::TextInput(ScanInput& raw, bool translateCrLf, size_t skip)
    : raw_(raw), translateCrLf_(translateCrLf), skip_(skip) {
  Skip();
}

void TextInput::Skip() {
  char scratch[8];
  for (size_t left = skip_; left > 0;) {
    size_t n = raw_.Read(scratch, std::min(left, sizeof scratch));
    if (n == 0) break;
    left -= n;
  }
}

size_t TextInput::Read(char* dst, size_t max) {
  if (max == 0) return 0;
  size_t count = 0;
  if (pending_ >= 0) {
    dst[count++] = static_cast<char>(pending_);
    pending_ = -1;
  }
  count += raw_.Read(dst + count, max - count);
  if (!translateCrLf_ || count == 0) return count;
  size_t out = 0;
  for (size_t i = 0; i < count; ++i) {
    if (dst[i] == '\r') {
      if (i + 1 < count) {
        if (dst[i + 1] == '\n') continue;  // the LF is copied next
      } else {
        // A CR ends the block: its follower decides. Reading ahead by one
        // byte keeps the block within max, also when max is 1.
        char follower;
        if (raw_.Read(&follower, 1) == 1) {
          if (follower == '\n') {
            dst[out++] = '\n';
            continue;
          }
          pending_ = static_cast<unsigned char>(follower);
        }
      }
    }
    dst[out++] = dst[i];
  }
  return out;
}

bool TextInput::Failed() const { return raw_.Failed(); }

void TextInput::Rewind() {
  raw_.Rewind();
  pending_ = -1;
  Skip();
}

int64_t TextInput::SizeHint() const {
  const int64_t raw = raw_.SizeHint();
  return raw < 0 ? raw : raw - static_cast<int64_t>(skip_);
}

size_t FileInput::Read(char* dst, size_t max) { return std::fread(dst, 1, max, file_); }

bool FileInput::Failed() const { return std::ferror(file_) != 0; }

void FileInput::Rewind() {
  std::rewind(file_);
  std::clearerr(file_);
}

int64_t FileInput::SizeHint() const {
  struct stat st;
  if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

}  // namespace vorn
