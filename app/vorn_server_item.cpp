/*
 * Passes a container's load and store requests on to the document for an embedded item, and
 * answers its questions about size and drawing with a fixed square.
 */
#include "app/vorn_server_item.h"

#include <QPainter>

#include "app/vorn_document.h"

namespace vorn {

namespace {
constexpr int kExtent = 3000;  // 0.01 mm: 30 mm
}

CVornSrvrItem::CVornSrvrItem(CVornDoc* doc, bool embedded) : doc_(doc), embedded_(embedded) {}

void CVornSrvrItem::Serialize(Archive& ar) {
  if (embedded_ && doc_) doc_->Serialize(ar);
}

bool CVornSrvrItem::OnGetExtent(DrawAspect aspect, QSize& size) const {
  if (aspect != DrawAspect::kContent) return false;
  size = QSize(kExtent, kExtent);
  return true;
}

bool CVornSrvrItem::OnDraw(QPainter* painter, QSize&) {
  // A null painter is accepted and still reports success.
  if (painter) painter->setWindow(0, 0, kExtent, kExtent);
  return true;
}

}  // namespace vorn
