/*
 * Starts the application and owns its profile, document template, main frame and printer.
 * InitInstance must come before the file commands, because they use the template and the frame
 * without testing for null. New, Open and a container's request share one path: the template
 * creates a document in the MDI area, the document is filled, and ActivateChild brings its window
 * forward. When opening is refused, deleting the subwindow takes the document with it. The
 * recent-file list is loaded at start-up and written back by SaveStdProfileSettings.
 */
#include "app/vorn_app.h"

#include <Qsci/qsciprinter.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageSetupDialog>
#include <QPalette>

#include "app/about_dialog.h"
#include "app/document_template.h"
#include "app/main_frame.h"
#include "app/server_registration.h"
#include "app/vorn_document.h"
#include "app/vorn_view.h"
#include "engine/engine.h"
#include "options/profile.h"
#include "platform/message_box.h"
#include "res/qt_resources.h"

namespace vorn {

using namespace res;

namespace {

CVornApp* theApp = nullptr;
CVornApp::OpenPrompt openPrompt = nullptr;

constexpr const char* kRecentFileSection = "Recent File List";
constexpr const char* kSettingsSection = "Settings";

// The engine's status line: pane 0 of the main window's status bar.
void WriteStatusPane(const char* text) {
  // Either pointer can be null, before the frame is made or after it is gone; the text is then
  // dropped.
  if (CVornApp* app = CVornApp::instance())
    if (CMainFrame* frame = app->mainFrame()) frame->SetMessageText(QString::fromLatin1(text));
}

}  // namespace

CVornApp* CVornApp::instance() { return theApp; }

platform::CommandRouter CommandRouterFor(CVornView* view, platform::CommandTarget* frame) {
  // The targets are collected when the router calls this lambda, so the document is the one the
  // view has at that time. view and frame are captured as plain pointers and must live as long as
  // the router is used.
  return platform::CommandRouter([view, frame] {
    return std::vector<platform::CommandTarget*>{view, view ? view->document() : nullptr, frame,
                                                 CVornApp::instance()};
  });
}

CVornApp::OpenPrompt CVornApp::SetOpenNamePrompt(OpenPrompt prompt) {
  // Returns the prompt set before, so a caller can restore it; null brings back the file dialog.
  return std::exchange(openPrompt, prompt);
}

CVornApp::CVornApp() {
  theApp = this;
  VornInitResources();
  commandMap().On(ID_FILE_NEW, [this] { OnFileNew(); });
  commandMap().On(ID_FILE_OPEN, [this] { OnFileOpen(); });
  commandMap().On(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
  commandMap().On(ID_APP_ABOUT, [] { OnAppAbout(); });
  commandMap().On(ID_APP_EXIT, [this] {
    if (mainFrame_) mainFrame_->close();
  });
  // Four consecutive ids map to list positions 0 to 3: ID_FILE_MRU_FILE1 + 2 gives index 2,
  // enabled only when the list holds at least three files.
  commandMap().OnRange(
      ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + 3,
      [this](int command) {
        int index = command - ID_FILE_MRU_FILE1;
        // A file that cannot be opened leaves the list.
        if (index < recentFiles_.size() && !OpenDocumentFile(recentFiles_[index]))
          recentFiles_.removeAt(index);
      },
      [this](int command, platform::CmdState& s) {
        s.enabled = command - ID_FILE_MRU_FILE1 < recentFiles_.size();
      });
}

CVornApp::~CVornApp() {
  // The sink goes first, so that no status text reaches a frame being destroyed. The frame and its
  // document windows go while the template, the profile and instance() are still there for them to
  // use.
  SetStatusSink(nullptr);
  mainFrame_.reset();
  if (AppProfile() == profile_.get()) SetAppProfile(nullptr);
  if (theApp == this) theApp = nullptr;
}

bool CVornApp::InitInstance(const QStringList& args) {
  // 1. No OLE libraries to initialise here; the embedding stand-in is always ready.
  // 2. Dialogs and message boxes on light grey with black text.
  QPalette grey = QApplication::palette();
  grey.setColor(QPalette::Window, QColor(192, 192, 192));
  grey.setColor(QPalette::WindowText, Qt::black);
  QApplication::setPalette(grey, "QDialog");
  QApplication::setPalette(grey, "QMessageBox");
  // 3. The profile and its recent-file list of four.
  profile_ = std::make_unique<Profile>(DefaultProfilePath());
  SetAppProfile(profile_.get());
  LoadStdProfileSettings(4);
  // 4.-6. The one document template with its server information.
  docTemplate_ = std::make_unique<DocTemplate>(IDR_DOCTYPE);
  docTemplate_->SetServerInfo(IDR_DOCTYPE_SRVR_EMB, IDR_DOCTYPE_SRVR_IP, "CInPlaceFrame");
  // 7.-8. The class factory, one instance serving every container.
  m_server.ConnectTemplate(QString::fromLatin1(platform::kVornDocumentClassId),
                           docTemplate_->GetDocString(DocTemplate::regFileTypeId), false);
  m_server.RegisterAll();
  // 9. The main frame from resource 2; the engine's status line goes to its pane 0.
  mainFrame_ = std::make_unique<CMainFrame>();
  if (!mainFrame_->LoadFrame(IDR_MAINFRAME)) return false;
  // Set only after LoadFrame, which makes the status bar that the sink writes to.
  SetStatusSink(WriteStatusPane);
  // 10. Started by a container: hidden, no document, no options loaded.
  cmdInfo_ = platform::ParseCommandLine(args);
  if (cmdInfo_.runEmbedded || cmdInfo_.runAutomated) return true;
  // 11. The registration record; a failure does not stop start-up.
  UpdateRegistry(m_server, docTemplate_->GetDocString(DocTemplate::regFileTypeName));
  // 12. One empty document; a file named on the command line is not opened.
  OnFileNew();
  // 13. Show and paint at once.
  mainFrame_->show();
  // show() leaves the painting to the event loop; repaint() draws the window before the options
  // are loaded.
  mainFrame_->repaint();
  // 14. The formatting options, last.
  LoadFormatOptions();
  return true;
}

void CVornApp::OnAppAbout() {
  CAboutDialog dialog;
  dialog.DoModal();
}

CVornDoc* CVornApp::OnFileNew() {
  CVornDoc* doc = docTemplate_->CreateDocument(mainFrame_->mdiArea());
  doc->OnNewDocument();
  doc->SetTitle(docTemplate_->NextUntitledTitle());
  mainFrame_->ActivateChild(qobject_cast<QMdiSubWindow*>(doc->view()->parentWidget()));
  return doc;
}

CVornDoc* CVornApp::OpenEmbeddedObject(platform::OleContainerSite* site) {
  if (!site) return nullptr;
  CVornDoc* doc = docTemplate_->CreateDocument(mainFrame_->mdiArea());
  QWidget* frame = doc->view()->parentWidget();
  // The site is set before OnOpenEmbedding so that the document can reach it there, and detached
  // again on refusal.
  doc->SetContainerSite(site);
  if (!doc->OnOpenEmbedding()) {
    doc->SetContainerSite(nullptr);
    delete frame;  // the document goes with it
    mainFrame_->OnChildrenChanged();
    return nullptr;
  }
  doc->SetTitle(docTemplate_->GetDocString(DocTemplate::regFileTypeName) +
                QStringLiteral(" in ") + site->ContainerName());
  mainFrame_->show();
  mainFrame_->ActivateChild(qobject_cast<QMdiSubWindow*>(frame));
  return doc;
}

void CVornApp::OnFileOpen() {
  QString path;
  if (openPrompt) {
    path = openPrompt();
  } else {
    QFileDialog dialog(mainFrame_.get());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(docTemplate_->FileFilters());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      path = dialog.selectedFiles().first();
  }
  if (!path.isEmpty()) OpenDocumentFile(path);
}

CVornDoc* CVornApp::OpenDocumentFile(const QString& path) {
  // Open documents are compared by absolute path, so "a.txt" opened from /home/u matches
  // "/home/u/a.txt". Symbolic links are not resolved: two links to one file count as two
  // documents.
  QString absolute = QFileInfo(path).absoluteFilePath();
  // A document already open is brought to the front.
  for (QMdiSubWindow* sub : mainFrame_->mdiArea()->subWindowList()) {
    auto* view = qobject_cast<CVornView*>(sub->widget());
    if (view && view->document()->pathName() == absolute) {
      mainFrame_->mdiArea()->setActiveSubWindow(sub);
      return view->document();
    }
  }
  CVornDoc* doc = docTemplate_->CreateDocument(mainFrame_->mdiArea());
  QWidget* frame = doc->view()->parentWidget();
  if (!doc->OnOpenDocument(path)) {
    doc->SetModifiedFlag(false);
    delete frame;  // the document goes with it
    mainFrame_->OnChildrenChanged();
    return nullptr;
  }
  // This reorders recentFiles_, and path may refer to an entry of that list, so path must not be
  // used after it.
  AddToRecentFileList(absolute);
  mainFrame_->ActivateChild(qobject_cast<QMdiSubWindow*>(frame));
  return doc;
}

QPrinter& CVornApp::printer() {
  // Made on first use and then kept, so settings chosen in the page setup dialog serve later
  // printing too.
  if (!printer_) printer_ = std::make_unique<QsciPrinter>();
  return *printer_;
}

void CVornApp::OnFilePrintSetup() {
  QPageSetupDialog dialog(&printer(), mainFrame_.get());
  dialog.exec();
}

void CVornApp::AddToRecentFileList(const QString& path) {
  // Removing first keeps each path in the list once. With A, B, C, D, adding C gives C, A, B, D;
  // adding E then gives E, C, A, B and drops D.
  recentFiles_.removeAll(path);
  recentFiles_.prepend(path);
  while (recentFiles_.size() > maxRecentFiles_) recentFiles_.removeLast();
}

void CVornApp::LoadStdProfileSettings(int maxRecentFiles) {
  maxRecentFiles_ = maxRecentFiles;
  recentFiles_.clear();
  for (int i = 1; i <= maxRecentFiles; ++i) {
    std::string key = "File" + std::to_string(i);
    std::string file = profile_->GetString(kRecentFileSection, key.c_str());
    // Blank entries are skipped and the gap closes: with only File1 and File3 filled, the list
    // holds them at indexes 0 and 1.
    if (!file.empty()) recentFiles_.append(QString::fromStdString(file));
  }
  previewPages_ = profile_->GetInt(kSettingsSection, "PreviewPages", 1);
}

void CVornApp::SaveStdProfileSettings() {
  if (!profile_) return;
  for (int i = 1; i <= maxRecentFiles_; ++i) {
    std::string key = "File" + std::to_string(i);
    // Keys past the end of the list are blanked if they exist, so that an old name is not loaded
    // again; missing keys are not created.
    if (i <= recentFiles_.size())
      profile_->WriteString(kRecentFileSection, key.c_str(), recentFiles_[i - 1].toStdString());
    else if (profile_->HasKey(kRecentFileSection, key.c_str()))
      profile_->WriteString(kRecentFileSection, key.c_str(), std::string());
  }
  profile_->WriteInt(kSettingsSection, "PreviewPages", previewPages_);
  profile_->Save();
}

}  // namespace vorn
