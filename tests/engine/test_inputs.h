// In-memory ScanInputs for engine tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/scanner.h"

namespace vorn::testing {

// Serves a string in blocks of at most maxBlock bytes.
class StringScanInput : public ScanInput {
 public:
  explicit StringScanInput(std::string text, size_t maxBlock = SIZE_MAX)
      : text_(std::move(text)), maxBlock_(maxBlock) {}

  size_t Read(char* dst, size_t max) override {
    ++reads_;
    size_t n = std::min({max, maxBlock_, text_.size() - position_});
    std::memcpy(dst, text_.data() + position_, n);
    position_ += n;
    return n;
  }
  bool Failed() const override { return false; }
  void Rewind() override {
    position_ = 0;
    ++rewinds_;
  }

  size_t position() const { return position_; }  // bytes delivered so far
  int reads() const { return reads_; }
  int rewinds() const { return rewinds_; }

 private:
  std::string text_;
  size_t maxBlock_;
  size_t position_ = 0;
  int reads_ = 0;
  int rewinds_ = 0;
};

// Serves its text, then fails: the read at byte failAt (by default the end)
// yields nothing and sets the error mark, which Rewind clears. With once,
// only the first such read fails, as after a passing fault of the device.
class FailingScanInput : public ScanInput {
 public:
  explicit FailingScanInput(std::string text = {}, size_t failAt = SIZE_MAX, bool once = false)
      : text_(std::move(text)), failAt_(std::min(failAt, text_.size())), once_(once) {}

  size_t Read(char* dst, size_t max) override {
    const bool faultAhead = !(once_ && failedOnce_);
    if (faultAhead && position_ == failAt_) {
      failed_ = failedOnce_ = true;
      return 0;
    }
    size_t n = std::min(max, (faultAhead && position_ < failAt_ ? failAt_ : text_.size()) - position_);
    std::memcpy(dst, text_.data() + position_, n);
    position_ += n;
    return n;
  }
  bool Failed() const override { return failed_; }
  void Rewind() override {
    position_ = 0;
    failed_ = false;
  }

 private:
  std::string text_;
  size_t failAt_;
  bool once_;
  size_t position_ = 0;
  bool failed_ = false;
  bool failedOnce_ = false;
};

}  // namespace vorn::testing
