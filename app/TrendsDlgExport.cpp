// The Trends view's export: the trace shown as CSV, or the chart as it is drawn as a PNG, into
// a folder the operator picks, each file whole or not at all; the operator is told where it
// went or why it did not.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <cstring>

#include "OperatorQuestions.h"
#include "TrendChart.h"
#include "TrendCsv.h"
#include "TrendExport.h"
#include "TrendsDlg.h"

namespace windrel {

namespace {

constexpr const char* EXPORT_TITLE = "Export To Folder";

}  // namespace

void TrendsDlg::OnExportCsv() {
  Export("csv", "trace", [this](std::vector<std::byte>& bytes) {
    const std::string text = trends::TrendCsv(chart_->Trace());
    bytes.resize(text.size());
    std::memcpy(bytes.data(), text.data(), text.size());
    return Status::Ok();
  });
}

void TrendsDlg::OnExportPng() {
  Export("png", "chart", [this](std::vector<std::byte>& bytes) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!chart_->grab().toImage().save(&buffer, "PNG")) {
      return Status::Failure("the chart could not be made into a PNG picture");
    }
    bytes.resize(static_cast<std::size_t>(png.size()));
    std::memcpy(bytes.data(), png.constData(), bytes.size());
    return Status::Ok();
  });
}

void TrendsDlg::Export(const std::string& extension, const std::string& what,
                       const std::function<Status(std::vector<std::byte>&)>& make) {
  const std::optional<std::int64_t> coil = ShownCoil();
  if (mode_ == TrendMode::Coil && !coil) {
    questions_.MessageBox("There is no " + what + " to export: no coil is shown.", TRENDS_CAPTION);
    return;
  }
  const std::string folder = questions_.GetFolderName(EXPORT_TITLE, folders_->StartFolder());
  if (folder.empty()) return;
  std::vector<std::byte> bytes;
  std::string path;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Status written = make(bytes);
  if (written)
    written = WriteTrendFile(folder, TrendFileName(coil, now_(), extension), bytes, path);
  QApplication::restoreOverrideCursor();
  if (written) {
    folders_->Used(folder);
    questions_.MessageBox("Exported the " + what + " to " + path + ".", TRENDS_CAPTION);
  } else {
    questions_.MessageBox("The " + what + " could not be exported: " + written.Reason(),
                          TRENDS_CAPTION);
  }
}

}  // namespace windrel
