// CVornApp: the application object and its start-up.
#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

#include "platform/command.h"
#include "platform/ole.h"

class QPrinter;

namespace vorn {

class CMainFrame;
class CVornDoc;
class DocTemplate;
class CVornView;
class Profile;

// A command from a frame goes to its active view, the view's document, the
// frame and the application, in that order (null entries are skipped).
platform::CommandRouter CommandRouterFor(CVornView* view, platform::CommandTarget* frame);

class CVornApp : public QObject, public platform::CommandTarget {
  Q_OBJECT

 public:
  CVornApp();
  ~CVornApp() override;
  static CVornApp* instance();

  // Start-up; args are the command line without the program name. False when
  // the application is to end at once.
  bool InitInstance(const QStringList& args);

  CMainFrame* mainFrame() const { return mainFrame_.get(); }
  DocTemplate* docTemplate() const { return docTemplate_.get(); }
  const platform::CommandLineInfo& commandLine() const { return cmdInfo_; }

  // About: the about box, modal.
  static void OnAppAbout();

  // New: one empty document titled "Sql<n>".
  CVornDoc* OnFileNew();
  // Open: asks for a file, then OpenDocumentFile.
  void OnFileOpen();
  // A container opens an embedded object in its own window: a document on the
  // site's bytes, titled after the container, with menu 5 and accelerators 5.
  // The main window is shown (the user now sees the server). Null when the
  // bytes were refused.
  CVornDoc* OpenEmbeddedObject(platform::OleContainerSite* site);
  // The document with this file, or null when it was refused.
  CVornDoc* OpenDocumentFile(const QString& path);
  void OnFilePrintSetup();

  QPrinter& printer();
  int previewPages() const { return previewPages_; }

  // The recent-file list of four entries, most recent first.
  QStringList recentFiles() const { return recentFiles_; }
  void AddToRecentFileList(const QString& path);
  // Reads "Recent File List" and "Settings" from the profile.
  void LoadStdProfileSettings(int maxRecentFiles);
  // Writes them back (at exit).
  void SaveStdProfileSettings();

  platform::OleTemplateServer m_server;

  // Tests answer the file prompt of Open here instead of a dialog.
  using OpenPrompt = QString (*)();
  static OpenPrompt SetOpenNamePrompt(OpenPrompt prompt);

 private:
  std::unique_ptr<Profile> profile_;
  std::unique_ptr<DocTemplate> docTemplate_;
  std::unique_ptr<CMainFrame> mainFrame_;
  std::unique_ptr<QPrinter> printer_;
  platform::CommandLineInfo cmdInfo_;
  QStringList recentFiles_;
  int maxRecentFiles_ = 4;
  int previewPages_ = 1;
};

}  // namespace vorn
