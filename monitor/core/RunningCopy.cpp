#include "core/RunningCopy.h"

#include <QDebug>
#include <QLocalSocket>
#include <QTimer>

namespace {

const QByteArray showRequest = QByteArrayLiteral("show\n");
/// A caller that says nothing useful within this long is let go.
constexpr int RequestTimeoutMs = 5000;

} // namespace

RunningCopy::RunningCopy(const QString &channelName, QObject *parent)
    : QObject(parent)
{
    // Only the lock's holder comes here, so a socket file that is still
    // there belongs to a copy that is gone.
    QLocalServer::removeServer(channelName);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(channelName)) {
        qWarning().noquote() << "A second start cannot reach this copy:" << m_server.errorString();
        return;
    }
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(RequestTimeoutMs, socket, &QObject::deleteLater);
            readRequest(socket);
        }
    });
}

void RunningCopy::readRequest(QLocalSocket *socket)
{
    // One short line is all a caller may say.
    if (socket->bytesAvailable() < showRequest.size())
        return;
    const QByteArray request = socket->read(showRequest.size());
    // Closing tells the caller it was heard.
    disconnect(socket, nullptr, this, nullptr);
    socket->deleteLater();
    if (request == showRequest)
        emit showRequested();
}

void RunningCopy::askToShow(const QString &channelName, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(channelName);
    if (!socket.waitForConnected(timeoutMs)) {
        qWarning().noquote() << "The running copy cannot be asked to show its windows:" << socket.errorString();
        return;
    }
    socket.write(showRequest);
    // The running copy closes the connection once it has read the request.
    if (socket.waitForBytesWritten(timeoutMs) && socket.state() == QLocalSocket::ConnectedState)
        socket.waitForDisconnected(timeoutMs);
}
