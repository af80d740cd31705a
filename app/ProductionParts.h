// What the Production dialog and a coil's details share: buttons and lists sized for a finger,
// and the names tools and screen readers find each control by (its caption).
#pragma once

#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QPushButton;
class QTableView;
class QWidget;

namespace windrel {

// The control's object name and accessible name: the caption the operator reads.
void NameByCaption(QWidget* control, const QString& caption);

// A button as tall as the operator window's, named by its caption, never the dialog's default.
QPushButton* MakeCaptionButton(const QString& caption, QWidget* parent);

// A read-only list of whole rows that a finger scrolls, over `model`.
QTableView* MakeJournalList(const QString& name, QAbstractItemModel* model, QWidget* parent);

// Headings of two lines, so that a column of small numbers needs no more than its widest word.
void WrapHeadings(QTableView& list);

// Columns as wide as their heading (its widest word when headings wrap) or the sample of their
// widest usual value, whichever is wider; column `stretch` (-1: the last) takes what is left.
void FitColumns(QTableView& list, const QStringList& samples, int stretch = -1);

}  // namespace windrel
