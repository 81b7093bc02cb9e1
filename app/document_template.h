// The one document template: document CVornDoc shown in CVornView in a plain
// MDI child window, with the fields of string 3 and the server resources.
#pragma once

#include <QString>

class QMdiArea;

namespace vorn {

class ChildFrame;
class CVornDoc;

class DocTemplate {
 public:
  explicit DocTemplate(int resource);

  enum DocStringIndex {
    windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName
  };
  QString GetDocString(DocStringIndex index) const;
  int resource() const { return resource_; }

  // Resources of the embedded modes and the in-place frame's class name.
  void SetServerInfo(int embedded, int inPlace, const char* inPlaceFrameClass);
  int embeddedResource() const { return embedded_; }
  int inPlaceResource() const { return inPlace_; }

  // A new document with its view in a child window of mdi; titled "Sql<n>"
  // from a running number when untitled.
  CVornDoc* CreateDocument(QMdiArea* mdi);
  // One more child window with a view of doc (New Window); the new view shows
  // the text of the document's first view. Not shown yet.
  ChildFrame* CreateNewFrame(CVornDoc* doc, QMdiArea* mdi);
  QString NextUntitledTitle();

  // "sqltext  (*.txt)" and "All Files (*)" for the file dialogs.
  QStringList FileFilters() const;

 private:
  int resource_;
  int embedded_ = 0, inPlace_ = 0;
  QString inPlaceFrameClass_;
  int untitledCount_ = 0;
};

}  // namespace vorn
