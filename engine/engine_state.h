// The state of one run: its options, the output bookkeeping, the parenthesis
// marks, the clause contexts and the three bounded stacks of 1024 entries,
// all in one FormatRun object that the entry makes for each run.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/engine.h"

namespace vorn {

class OutputSink;

// Output bookkeeping and mode flags of the current run.
struct EngineState {
  int32_t column = 0;         // columns since the last line break; a tab counts tabWidth
  bool lastWasBlank = false;  // last character written was white space
  int32_t lineCount = 0;      // line breaks written in this run
  bool pureSql = false;       // formatting pure SQL (not embedded in host text)
  bool sqlSeen = false;       // the classification pass met an SQL keyword
  char lastChar = '\0';       // last character written; NUL before anything
  bool byteOrderMark = false;  // the input opens with EF BB BF, copied when formatting starts
  OutputSink* outputFile = nullptr;  // the run's output
};

// Columns and line counts are 32-bit and saturate at the ends of that range:
// sums are taken 64 bits wide from 32-bit parts and clamped, so no option
// value, preset column or line length overflows them. No real line comes
// near either end, so the layout is unchanged wherever no sum is clamped.
constexpr int32_t Saturated(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// A stack that refuses a push beyond 1024 entries and a pop when empty (-1),
// leaving itself and the destination unchanged. Copies take the entries in
// use only, and steady-state pushes and copies allocate nothing.
//
// Small entries (columns, parenthesis marks) live in a fixed array inside
// the stack, so a layout context and its indent stack are one block. Whole
// contexts, each with its own indent stack, go to a vector that grows only as
// deep as the nesting goes (and is kept across clears).
template <typename T>
class BoundedStack {
 public:
  static constexpr int kCapacity = 1024;
  static constexpr bool kInline = sizeof(T) <= 8;

  constexpr BoundedStack() = default;
  BoundedStack(const BoundedStack& other) { *this = other; }
  BoundedStack& operator=(const BoundedStack& other) {
    if (this != &other) {
      if constexpr (kInline)
        std::copy_n(other.items_.begin(), other.size_, items_.begin());
      else
        items_.assign(other.items_.begin(), other.items_.begin() + other.size_);
      size_ = other.size_;
    }
    return *this;
  }

  int Push(const T& value) {
    if (size_ == kCapacity) return -1;
    if constexpr (kInline) {
      items_[size_] = value;
    } else if (size_ < static_cast<int>(items_.size())) {
      items_[size_] = value;
    } else {
      items_.push_back(value);
    }
    ++size_;
    return 0;
  }
  int Pop(T& destination) {
    if (size_ == 0) return -1;
    destination = items_[--size_];
    return 0;
  }
  int Pop() {
    if (size_ == 0) return -1;
    --size_;
    return 0;
  }
  const T& Back() const { return items_[size_ - 1]; }
  bool Empty() const { return size_ == 0; }
  int Size() const { return size_; }
  void Clear() { size_ = 0; }

 private:
  std::conditional_t<kInline, std::array<T, kCapacity>, std::vector<T>> items_{};
  int size_ = 0;
};

// The top of a column stack, or -1 when it is empty.
inline int32_t Top(const BoundedStack<int32_t>& stack) {
  return stack.Empty() ? -1 : stack.Back();
}

// Where an opening parenthesis stands in the output. (0, -1): none at all.
struct ParenMark {
  int32_t column = 0;
  int32_t line = -1;
  friend bool operator==(const ParenMark&, const ParenMark&) = default;
};

// The clause being written. Copied as a whole value, indentStack included.
struct LayoutContext {
  int32_t keywordColumn = -1;  // -1: no clause open (between statements)
  int32_t keywordEnd = 0;
  int32_t itemColumn = 0;
  BoundedStack<int32_t> indentStack;
  ParenMark openParen;

  // Opens a keyword field at start, length wide, items gap columns after it;
  // a positive item column is pushed. Never pops.
  void StartClause(int32_t start, int32_t length, int32_t gap) {
    keywordColumn = start;
    keywordEnd = Saturated(int64_t{start} + length);
    itemColumn = Saturated(int64_t{keywordEnd} + gap);
    if (itemColumn > 0) indentStack.Push(itemColumn);
  }
};

// Everything one run keeps. The rule actions, the nesting actions and the
// emitter work on the run they are given; nothing is kept between runs.
struct FormatRun {
  FormatRun(const FormatRequest& request, OutputSink& output, FormatResult& result)
      : options(request.options),
        wrapColumn(options.wrapLines ? int64_t{options.wrapLength}
                                     : std::numeric_limits<int64_t>::max()),
        fitColumn(std::min<int64_t>(wrapColumn, std::numeric_limits<int32_t>::max())),
        onStatus(request.onStatus),
        result(result) {
    engineState.column = request.startColumn;
    engineState.outputFile = &output;
  }
  FormatRun(const FormatRun&) = delete;
  FormatRun& operator=(const FormatRun&) = delete;

  // Reports a status message: to onStatus when the request has one, else
  // into the result.
  void Report(StatusKind kind, std::string_view token = {});

  FormatOptions options;  // the request's; rule HostExecSql writes startIndent
  // A token that would end past this column wraps: wrapLength with
  // wrapLines on, else no column at all. Taken from options once.
  const int64_t wrapColumn;
  // The last column a token written as it stands (no line break, no indent)
  // may end at: wrapColumn, at most the top of a column, so that its end
  // column needs no clamp. Past it, EmitToken wraps the token or clamps.
  const int64_t fitColumn;
  EngineState engineState;
  LayoutContext currentContext;
  ParenMark currentParen;                   // the innermost open parenthesis
  BoundedStack<ParenMark> parenStack;       // the enclosing open parentheses
  BoundedStack<LayoutContext> contextStack;  // contexts saved at each SELECT
  const StatusObserver& onStatus;
  FormatResult& result;
};

}  // namespace vorn
