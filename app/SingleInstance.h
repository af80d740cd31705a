// One station per desktop session: the first copy listens on a local socket named after the
// window title; a later copy asks it to come to the front and ends.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace windrel {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // The socket lives in $XDG_RUNTIME_DIR, or in the temporary folder under a name that
  // includes the user id.
  explicit SingleInstance(const QString& title, QObject* parent = nullptr);

  // True when a running copy answered; it has been asked to show itself.
  bool AskRunningCopyToShow();
  // Takes the name for this copy. False with the reason when the socket cannot be made.
  bool Listen(QString* error);

  const QString& ServerName() const { return name_; }

 signals:
  void ShowRequested();

 private:
  QString name_;
  QLocalServer server_;
};

}  // namespace windrel
