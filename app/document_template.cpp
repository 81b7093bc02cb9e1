#include "app/document_template.h"

#include <QMdiArea>
#include <QStyle>

#include <algorithm>

#include "app/child_frame.h"
#include "app/vorn_document.h"
#include "app/vorn_view.h"
#include "res/qt_resources.h"
#include "res/resources.h"

namespace vorn {

DocTemplate::DocTemplate(int resource) : resource_(resource) {}

QString DocTemplate::GetDocString(DocStringIndex index) const {
  std::string_view field = res::DocStringField(res::LoadString(resource_), int(index));
  return QString::fromLatin1(field.data(), qsizetype(field.size()));
}

void DocTemplate::SetServerInfo(int embedded, int inPlace, const char* inPlaceFrameClass) {
  embedded_ = embedded;
  inPlace_ = inPlace;
  inPlaceFrameClass_ = QString::fromLatin1(inPlaceFrameClass);
}

QString DocTemplate::NextUntitledTitle() {
  return GetDocString(docName) + QString::number(++untitledCount_);
}

QStringList DocTemplate::FileFilters() const {
  // "*.*" would hide the names without a point ("query").
  return {GetDocString(filterName), QStringLiteral("All Files (*)")};
}

CVornDoc* DocTemplate::CreateDocument(QMdiArea* mdi) {
  auto* doc = new CVornDoc(this);
  CreateNewFrame(doc, mdi);
  return doc;
}

ChildFrame* DocTemplate::CreateNewFrame(CVornDoc* doc, QMdiArea* mdi) {
  auto* frame = new ChildFrame(doc);
  auto* view = new CVornView(doc);
  if (CVornView* first = doc->view()) {
    doc->SetReplacingText(true);  // showing the text is no edit
    view->ShareText(*first);
    doc->SetReplacingText(false);
  }
  frame->setWidget(view);
  doc->AttachView(view);
  frame->setWindowIcon(QIcon(QString::fromLatin1(res::kAppIconPath)));
  if (mdi) {
    mdi->addSubWindow(frame);
    // Before the main window is first shown its client area has no size yet.
    QSize area = mdi->isVisible() ? mdi->viewport()->size() : mdi->window()->size();
    frame->resize(area * 3 / 4);
    // Each new window one title bar further down and right, back to the
    // corner when it would leave the client area.
    int step = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
    int others = int(mdi->subWindowList().size()) - 1;
    int room = std::max(1, std::min(area.width() - frame->width(),
                                    area.height() - frame->height()) / std::max(1, step) + 1);
    int k = others % room;
    frame->move(k * step, k * step);
  }
  frame->OnUpdateFrameTitle();
  return frame;
}

}  // namespace vorn
