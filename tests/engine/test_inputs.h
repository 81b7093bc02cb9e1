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

// Serves its text, then fails: the next read yields nothing and sets the
// error mark (cleared by Rewind).
class FailingScanInput : public ScanInput {
 public:
  explicit FailingScanInput(std::string text = {}) : text_(std::move(text)) {}

  size_t Read(char* dst, size_t max) override {
    if (position_ == text_.size()) {
      failed_ = true;
      return 0;
    }
    size_t n = std::min(max, text_.size() - position_);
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
  size_t position_ = 0;
  bool failed_ = false;
};

// Serves its text, except that the first read at or past byte failAt fails
// (nothing read, error mark set); after a Rewind every read succeeds, as after
// a passing fault of the device.
class FailingOnceScanInput : public ScanInput {
 public:
  FailingOnceScanInput(std::string text, size_t failAt) : text_(std::move(text)), failAt_(failAt) {}

  size_t Read(char* dst, size_t max) override {
    if (!failedOnce_ && position_ >= failAt_) {
      failedOnce_ = failed_ = true;
      return 0;
    }
    size_t n = std::min(max, text_.size() - position_);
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
  size_t position_ = 0;
  bool failed_ = false;
  bool failedOnce_ = false;
};

}  // namespace vorn::testing
