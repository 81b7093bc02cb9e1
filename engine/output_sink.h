// The output stream of a run: buffered block writes to the run's output. In
// CR LF mode every line feed is written as CR LF, as a text-mode stream of
// the platform the layout was designed on would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/engine.h"

namespace vorn {

class OutputSink {
 public:
  OutputSink(FormatOutput& output, bool writeCrLf) : output_(output), writeCrLf_(writeCrLf) {}
  OutputSink(const OutputSink&) = delete;
  OutputSink& operator=(const OutputSink&) = delete;
  ~OutputSink() { Flush(); }

  void Write(const char* data, size_t length) {
    if (!writeCrLf_ && length <= sizeof(buffer_) - used_) [[likely]] {
      CopyInto(buffer_ + used_, data, length);
      used_ += length;
      return;
    }
    WriteSlowly(data, length);
  }
  // Write of a text that holds no line feed: nothing to translate in CR LF
  // mode.
  void WritePlain(const char* data, size_t length) {
    if (length <= sizeof(buffer_) - used_) [[likely]] {
      CopyInto(buffer_ + used_, data, length);
      used_ += length;
      return;
    }
    WriteSlowly(data, length);
  }
  void Put(char c) {
    if (used_ < sizeof(buffer_) && (c != '\n' || !writeCrLf_)) [[likely]] {
      buffer_[used_++] = c;
      return;
    }
    PutSlowly(c);
  }

  // Writes count blanks. A sink whose write failed takes none: a huge
  // indentation would otherwise fill the buffer over and over for nothing.
  void PutBlanks(size_t count) {
    // An indentation of up to 256: stores of 32 blanks (the bytes past
    // count are written over by what follows).
    if (count <= 256 && sizeof(buffer_) - used_ >= 256 + 32 && !failed_) [[likely]] {
      char* const to = buffer_ + used_;
      size_t done = 0;
      do {
        std::memset(to + done, ' ', 32);
        done += 32;
      } while (done < count);
      used_ += count;
      return;
    }
    PutBlanksSlowly(count);
  }

  // Writes what is buffered; false once any write has failed.
  bool Flush() {
    if (used_ > 0 && !failed_) {
      if (!output_.Write(buffer_, used_)) failed_ = true;
    }
    used_ = 0;
    return !failed_;
  }

 private:
  // Write of a text that does not fit, or in CR LF mode: kept out of line,
  // so that the common write stays small where it is inlined.
  [[gnu::noinline]] void WriteSlowly(const char* data, size_t length) {
    if (!writeCrLf_) {
      Append(data, length);
      return;
    }
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
      if (data[i] == '\n') {
        Append(data + start, i - start);
        Append("\r\n", 2);
        start = i + 1;
      }
    }
    Append(data + start, length - start);
  }

  [[gnu::noinline]] void PutBlanksSlowly(size_t count) {
    if (failed_) return;
    while (count > 0) {
      if (used_ == sizeof(buffer_)) Flush();
      size_t n = std::min(count, sizeof(buffer_) - used_);
      std::memset(buffer_ + used_, ' ', n);
      used_ += n;
      count -= n;
    }
  }

  // Most tokens are a few bytes long: copied with two overlapping loads and
  // stores of their size class in place of a call.
  static void CopyInto(char* to, const char* from, size_t length) {
    if (length >= 8) {
      if (length > 16) {
        std::memcpy(to, from, length);
        return;
      }
      uint64_t head, tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + length - 8, 8);
      std::memcpy(to, &head, 8);
      std::memcpy(to + length - 8, &tail, 8);
    } else if (length >= 4) {
      uint32_t head, tail;
      std::memcpy(&head, from, 4);
      std::memcpy(&tail, from + length - 4, 4);
      std::memcpy(to, &head, 4);
      std::memcpy(to + length - 4, &tail, 4);
    } else if (length > 0) {
      const char first = from[0], middle = from[length / 2], last = from[length - 1];
      to[0] = first;
      to[length / 2] = middle;
      to[length - 1] = last;
    }
  }

  // Put of a character into a full buffer, or of a line feed in CR LF mode.
  [[gnu::noinline]] void PutSlowly(char c) {
    if (c == '\n' && writeCrLf_) Append("\r", 1);
    if (used_ == sizeof(buffer_)) Flush();
    buffer_[used_++] = c;
  }

  void Append(const char* data, size_t length) {
    if (length > sizeof(buffer_) - used_) {
      Flush();
      if (length >= sizeof(buffer_)) {
        if (!failed_ && !output_.Write(data, length)) failed_ = true;
        return;
      }
    }
    std::memcpy(buffer_ + used_, data, length);
    used_ += length;
  }

  FormatOutput& output_;
  bool writeCrLf_;
  bool failed_ = false;
  size_t used_ = 0;
  char buffer_[1 << 16];
};

}  // namespace vorn
