// The engine's input and output over files open in the file layer: a run
// reads and writes through the current Disk (where tests inject faults) and
// never opens a file by its name, so that an interrupt that has removed a
// temporary file cannot see it made again.
#pragma once

#include <sys/types.h>

#include "engine/engine.h"

namespace vorn {

// Block reads of an open regular file from its start, by offset: the file's
// own position is not used, so the input rewinds without a seek. A read
// that failed fails the run: the error stays across Rewind (a pass that
// went on after it would work from part of the text).
class DescriptorInput final : public ScanInput {
 public:
  explicit DescriptorInput(int fd) : fd_(fd) {}
  size_t Read(char* dst, size_t max) override;
  bool Failed() const override { return error_ != 0; }
  void Rewind() override;
  // The file's size, so that the engine may pipeline a large one.
  int64_t SizeHint() const override;
  // errno of the read that failed; 0 when none did.
  int error() const { return error_; }

 private:
  int fd_;
  off_t offset_ = 0;
  int error_ = 0;
};

// Writes to an open file at its position (standard output appended to as
// it stands). With writeback, a file bound for the disk is handed to it
// every few megabytes as the run goes, so that the flush before the commit
// waits for little.
class DescriptorOutput final : public FormatOutput {
 public:
  explicit DescriptorOutput(int fd, bool writeback = false) : fd_(fd), writeback_(writeback) {}
  bool Write(const char* data, size_t length) override;
  // errno of the write that failed; 0 when none did.
  int error() const { return error_; }

 private:
  int fd_;
  bool writeback_;
  off_t written_ = 0, handedOver_ = 0;
  int error_ = 0;
};

}  // namespace vorn
