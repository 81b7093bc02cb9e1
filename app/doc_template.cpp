/*
 * Makes a document with its view in a child window, and supplies the texts that describe the
 * document type. The names and the file filter are fields of one string resource, picked by index
 * in GetDocString.
 */
#include "app/doc_template.h"

#include <QMdiArea>

#include "app/child_frame.h"
#include "app/vorn_doc.h"
#include "app/vorn_view.h"
#include "res/res_qt.h"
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

// The counter rises before it is used, so the first title ends in 1.
QString DocTemplate::NextUntitledTitle() {
  return GetDocString(docName) + QString::number(++untitledCount_);
}

QStringList DocTemplate::FileFilters() const {
  return {GetDocString(filterName), QStringLiteral("All Files (*.*)")};
}

CVornDoc* DocTemplate::CreateDocument(QMdiArea* mdi) {
  auto* doc = new CVornDoc(this);
  auto* frame = new ChildFrame(doc);
  auto* view = new CVornView(doc);
  doc->AttachView(view);
  frame->setWidget(view);
  frame->setWindowIcon(QIcon(QString::fromLatin1(res::kAppIconPath)));
  if (mdi) {
    mdi->addSubWindow(frame);
    // Before the main window is first shown its client area has no size yet.
    QSize area = mdi->isVisible() ? mdi->viewport()->size() : mdi->window()->size();
    // A client area of 1200 by 800 gives a child of 900 by 600.
    frame->resize(area * 3 / 4);
  }
  // The frame is the connection's context, so the lambda is dropped when the frame goes and cannot
  // reach a deleted window.
  QObject::connect(doc, &CVornDoc::titleChanged, frame,
                   [frame, doc] { frame->setWindowTitle(doc->title()); });
  return doc;
}

}  // namespace vorn
