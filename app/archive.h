// The bytes of a document on their way to or from its file.
#pragma once

#include <QByteArray>

namespace vorn {

struct Archive {
  enum Mode { kStore, kLoad };
  Mode mode;
  QByteArray bytes;  // stored: filled by Serialize; loaded: the file's contents
  bool IsStoring() const { return mode == kStore; }
  bool failed = false;  // loading refused (the text too large)
};

}  // namespace vorn
