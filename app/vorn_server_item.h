// CVornSrvrItem: the object a container sees of a document. It keeps the
// document's bytes and shows as an empty 30 mm square until activated.
#pragma once

#include <QSize>

#include "app/archive.h"

class QPainter;

namespace vorn {

class CVornDoc;

enum class DrawAspect { kContent, kThumbnail, kIcon, kDocPrint };

class CVornSrvrItem {
 public:
  // embedded: the document's embedded item (else a linked item).
  CVornSrvrItem(CVornDoc* doc, bool embedded);

  CVornDoc* document() const { return doc_; }
  bool autoDelete() const { return true; }  // the container's release deletes it

  // The embedded item stores and loads through its document; a linked item
  // writes and reads nothing.
  void Serialize(Archive& ar);
  // Content aspect: 3000 x 3000 in units of 0.01 mm; false for the others.
  bool OnGetExtent(DrawAspect aspect, QSize& size) const;
  // Sets the logical window to 3000 x 3000 at (0, 0) and draws nothing.
  bool OnDraw(QPainter* painter, QSize& size);

 private:
  CVornDoc* doc_;
  bool embedded_;
};

}  // namespace vorn
