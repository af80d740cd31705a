// "About Korvane Mfg.": the maker, the product and its version, and a button that opens the
// maker's web page while the box stays open.
#pragma once

#include <QDialog>
#include <QString>

namespace windrel {

// The maker's web page, as the about box's button shows it and as it is opened.
inline constexpr const char* MAKER_WEB_ADDRESS = "www.korvanemfg.example";
inline constexpr const char* MAKER_WEB_PAGE = "https://www.korvanemfg.example/";

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);

 private:
  void OnWebAddress();
};

}  // namespace windrel
