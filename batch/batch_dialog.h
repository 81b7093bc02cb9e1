// CBatchDialog: the batch dialog on template 125, "batch format". The list
// (control 1026) holds the files to format in the order they were added;
// Beautify formats each in place, keeping its previous text under its
// backup name. Job lists are saved and loaded, and the one last loaded is
// remembered in the profile and loaded again when the dialog opens.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog.h"

class QListWidget;
class QListWidgetItem;

namespace vorn {

class CBatchDialog : public platform::Dialog {
  Q_OBJECT

 public:
  explicit CBatchDialog(QWidget* parent = nullptr);
  ~CBatchDialog() override;

  // Adds the entries of the job list at path that are not in the list yet
  // (ignoring case); "fail open file" when it cannot be read. The path is
  // shown in the "Batch List" field either way.
  void LoadJobList(const QString& path);

  // The entries, first to last, as the file names they are.
  std::vector<std::string> Entries() const;
  // Appends path unless the list holds it already (ignoring case).
  bool AddEntry(const std::string& path);
  QListWidget* list() const;

  // The file dialogs, replaceable in tests: what the user chose (empty when
  // cancelled).
  enum class FilePrompt { kAddFiles, kSaveList, kLoadList };
  using FilePromptFunction = std::function<QStringList(FilePrompt prompt)>;
  static FilePromptFunction SetFilePrompt(FilePromptFunction prompt);

  // The path of the job list last handed to LoadJobList.
  QString jobListPath;

  void OnAddFile();
  void OnRemove();
  void OnSaveList();
  void OnLoadList();
  void OnBeautify();
  void OnOpenEntry();

 protected:
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;
  // The default button is Beautify, which leaves the dialog open.
  void OnOK() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vorn
