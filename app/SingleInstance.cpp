/*
 * Keeps one copy of the station per session through a local socket. The constructor picks the
 * socket's name, AskRunningCopyToShow sends the show request to a copy already listening, and
 * Listen takes the name when none answers. A connection whose data contains the request raises
 * ShowRequested.
 */
#include "SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalSocket>

namespace windrel {

namespace {
constexpr int ANSWER_PATIENCE_MS = 2000;
const QByteArray SHOW_REQUEST = QByteArrayLiteral("show\n");
}  // namespace

SingleInstance::SingleInstance(const QString& title, QObject* parent) : QObject(parent) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) {
    name_ = QDir(runtime).filePath(title);
  } else {
    name_ = QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2").arg(title).arg(::getuid()));
  }
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // The connection is closed after its first read, whatever that read held.
        if (socket->readAll().contains(SHOW_REQUEST)) emit ShowRequested();
        socket->disconnectFromServer();
      });
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

bool SingleInstance::AskRunningCopyToShow() {
  QLocalSocket socket;
  socket.connectToServer(name_);
  // Each wait gives up after two seconds, and only the connection decides the result.
  if (!socket.waitForConnected(ANSWER_PATIENCE_MS)) return false;
  socket.write(SHOW_REQUEST);
  socket.waitForBytesWritten(ANSWER_PATIENCE_MS);
  socket.waitForDisconnected(ANSWER_PATIENCE_MS);
  return true;
}

bool SingleInstance::Listen(QString* error) {
  // Only this user may connect to the socket.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (server_.listen(name_)) return true;
  // Nobody answered on the name, so a socket left there belongs to a copy that crashed.
  QLocalServer::removeServer(name_);
  if (server_.listen(name_)) return true;
  if (error) *error = server_.errorString();
  return false;
}

}  // namespace windrel
