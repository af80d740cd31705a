/*
 * Builds the finger-sized pieces that the Production dialog and a coil's details share: buttons
 * named and sized by their caption, read-only journal lists, and column widths fitted to headings
 * and sample values. MakeJournalList makes a list whose last column stretches. WrapHeadings then
 * sets a word-wrap flag on the header, and FitColumns reads that flag back to measure each heading
 * by its widest word.
 */
#include "ProductionParts.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QScroller>
#include <QTableView>
#include <algorithm>

#include "TouchMetrics.h"

namespace windrel {

namespace {

// Room around a cell's text: its margins and the grid line.
constexpr int CELL_PADDING = 14;
constexpr int BUTTON_PADDING = 32;

}  // namespace

void NameByCaption(QWidget* control, const QString& caption) {
  control->setObjectName(caption);
  control->setAccessibleName(caption);
}

QPushButton* MakeCaptionButton(const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  NameByCaption(button, caption);
  // Measured in the font the dialog's style sheet gives it.
  button->ensurePolished();
  button->setMinimumHeight(touch_metrics::BUTTON_HEIGHT);
  // The minimum width is the wider of FIELD_WIDTH + 20 and the caption's width + BUTTON_PADDING,
  // so a short caption still gives a button big enough for a finger. For example, a caption 150 px
  // wide asks for 182 px when that beats FIELD_WIDTH + 20.
  button->setMinimumWidth(
      std::max(touch_metrics::FIELD_WIDTH + 20,
               button->fontMetrics().horizontalAdvance(caption) + BUTTON_PADDING));
  // Not auto-default, so Enter in the dialog does not press whichever button last had focus.
  button->setAutoDefault(false);
  return button;
}

QTableView* MakeJournalList(const QString& name, QAbstractItemModel* model, QWidget* parent) {
  auto* list = new QTableView(parent);
  NameByCaption(list, name);
  list->setModel(model);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setWordWrap(false);
  list->setAlternatingRowColors(true);
  list->setTextElideMode(Qt::ElideRight);
  // Rows of one height: the view then never measures rows it does not show, however many.
  list->verticalHeader()->setVisible(false);
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->verticalHeader()->setDefaultSectionSize(touch_metrics::ROW_HEIGHT);
  list->horizontalHeader()->setHighlightSections(false);
  list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list->horizontalHeader()->setMinimumHeight(touch_metrics::ROW_HEIGHT);
  list->horizontalHeader()->setStretchLastSection(true);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // A finger drags the list up and down, as the message dialog's text.
  QScroller::grabGesture(list->viewport(), QScroller::TouchGesture);
  return list;
}

void WrapHeadings(QTableView& list) {
  QHeaderView* header = list.horizontalHeader();
  header->ensurePolished();
  // TextWordWrap is a text flag, not an alignment, so it is cast in; FitColumns looks for it in
  // this alignment.
  header->setDefaultAlignment(
      Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter | Qt::Alignment(Qt::TextWordWrap)));
  // The header is at least a row high, and tall enough for two lines in the heading font with 8 px
  // to spare.
  header->setMinimumHeight(
      std::max(touch_metrics::ROW_HEIGHT, 2 * header->fontMetrics().lineSpacing() + 8));
}

void FitColumns(QTableView& list, const QStringList& samples, int stretch) {
  list.ensurePolished();
  list.horizontalHeader()->ensurePolished();
  const QAbstractItemModel* model = list.model();
  const QFontMetrics cells(list.font());
  const QFontMetrics headings(list.horizontalHeader()->font());
  // Headings are measured word by word only when WrapHeadings has run before this call.
  const bool wrapped =
      (list.horizontalHeader()->defaultAlignment().toInt() & Qt::TextWordWrap) != 0;
  for (int column = 0; column < model->columnCount(); ++column) {
    const QString heading = model->headerData(column, Qt::Horizontal).toString();
    int headingWidth = 0;
    for (const QString& word : wrapped ? heading.split(' ') : QStringList{heading}) {
      headingWidth = std::max(headingWidth, headings.horizontalAdvance(word));
    }
    const QString sample = column < samples.size() ? samples[column] : QString();
    // For example, a widest heading word of 40 px and a sample of 45 px give 45 + 14 = 59 px. A
    // column beyond the end of the samples is measured by its heading alone.
    const int width = std::max(headingWidth, cells.horizontalAdvance(sample)) + CELL_PADDING;
    list.setColumnWidth(column, width);
  }
  // At -1 the stretching last section from MakeJournalList stays. Otherwise that stretch is turned
  // off, so only the chosen column takes the leftover width.
  if (stretch >= 0) {
    list.horizontalHeader()->setStretchLastSection(false);
    list.horizontalHeader()->setSectionResizeMode(stretch, QHeaderView::Stretch);
  }
}

}  // namespace windrel
