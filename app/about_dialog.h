// CAboutDialog: the product's name and version beside its logo (template 100,
// "About Vorn"). It opens at its template's position from its owner.
#pragma once

#include "platform/bitmap_button.h"
#include "platform/dialog.h"

namespace vorn {

class CAboutDialog : public platform::Dialog {
  Q_OBJECT

 public:
  explicit CAboutDialog(QWidget* parent = nullptr);
  ~CAboutDialog() override;

 protected:
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  platform::BitmapButton logoButton;
};

}  // namespace vorn
