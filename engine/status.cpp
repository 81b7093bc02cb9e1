#include "engine/engine.h"

#include <utility>

namespace vorn {

namespace {
thread_local StatusSink statusSink;
}

void ShowStatus(const char* text) {
  if (statusSink) statusSink(text);
}

StatusSink SetStatusSink(StatusSink sink) {
  return std::exchange(statusSink, std::move(sink));
}

}  // namespace vorn
