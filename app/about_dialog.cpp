#include "app/about_dialog.h"

#include "platform/message_box.h"
#include "res/dialog_templates.h"

namespace vorn {

CAboutDialog::CAboutDialog(QWidget* parent)
    : platform::Dialog(res::GetDialogTemplate(res::IDD_ABOUTBOX), /*centred=*/false, parent) {}

CAboutDialog::~CAboutDialog() = default;

void CAboutDialog::DoDataExchange(platform::DataExchange& dx) {
  platform::Dialog::DoDataExchange(dx);
}

bool CAboutDialog::OnInitDialog() {
  platform::Dialog::OnInitDialog();
  // The logo takes the size of its picture, whatever the template gave it.
  if (!logoButton.AutoLoad(res::IDC_ABOUT_LOGO, this)) platform::MessageBox(res::kFailLoadBitmaps);
  return true;  // the focus goes to "OK"
}

}  // namespace vorn
