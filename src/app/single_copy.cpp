#include "app/single_copy.h"

#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include "platform/file_lock.h"
#include "platform/paths.h"

namespace rovanta {
namespace {

constexpr int kAskTimeoutMs = 1000;
constexpr qsizetype kMessageMax = 16;
const QByteArray kShow = QByteArrayLiteral("show\n");

// Where the socket lives: the user's runtime directory, else the temporary one. Its name comes
// from the account directory and the user, so that copies on other directories (or of other
// users) never meet; short enough for a socket address.
QString SocketNameFor(const std::string& accountDir) {
  QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (base.isEmpty() || !QFileInfo(base).isDir()) base = QDir::tempPath();
  if (base.size() > 60) base = QStringLiteral("/tmp");
  const QByteArray key = QByteArray::fromStdString(accountDir) + '\0' + QByteArray::number(::geteuid());
  const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32);
  return base + QStringLiteral("/rovanta-") + QString::fromLatin1(hash);
}

}  // namespace

SingleCopy::SingleCopy(const std::string& accountDir) : socketName_(SocketNameFor(accountDir)) {
  if (accountDir.empty()) return;
  const std::string path = JoinPath(accountDir, kLockFileName);
  lock_ = std::make_unique<FileLock>(path, 0);
  held_elsewhere_ = lock_->HeldElsewhere();
}

SingleCopy::~SingleCopy() {
  server_.reset();
  lock_.reset();
}

void SingleCopy::Listen(std::function<void()> show) {
  if (held_elsewhere_ || server_) return;
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // With the lock held, a socket left under the name is a dead copy's.
  if (lock_ && lock_->Held()) QLocalServer::removeServer(socketName_);
  if (!server_->listen(socketName_)) return;
  QObject::connect(server_.get(), &QLocalServer::newConnection, this, [this, show = std::move(show)] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, show] {
        const QByteArray message = socket->read(kMessageMax);
        socket->disconnectFromServer();
        if (message == kShow) show();
      });
    }
  });
}

void SingleCopy::AskFirstToShow() const {
  QLocalSocket socket;
  socket.connectToServer(socketName_);
  if (!socket.waitForConnected(kAskTimeoutMs)) return;
  socket.write(kShow);
  socket.waitForBytesWritten(kAskTimeoutMs);
  socket.disconnectFromServer();
}

}  // namespace rovanta
