#pragma once

// An HTTP proxy for tests, in a thread of its own (a proxy in the test's
// event loop would stall whenever the test blocks on something else, such
// as xdotool). It answers CONNECT with a tunnel to 127.0.0.1 at the port
// asked for, whatever the host: a proxy whose name service knows the
// service's test name. Every request head it reads is kept for the test.
// With credentials set it asks for them (407) like a company proxy. It also
// serves a PAC file at /proxy.pac when given one, as a company's web server
// does; any other request is refused (405).

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <memory>

class ConnectProxy
{
public:
    /// A host name the stand-in service's certificate names and no resolver
    /// knows: requests to it can only reach the service through this proxy.
    static QString serviceHost() { return QStringLiteral("service.velmora.test"); }

    /// With \a user and \a password the proxy asks every client for them.
    explicit ConnectProxy(const QString &user = QString(), const QString &password = QString())
        : m_expected(user.isEmpty() ? QByteArray()
                                    : "Basic " + QByteArray(user.toUtf8() + ':' + password.toUtf8()).toBase64())
    {
        m_thread.start();
        m_server = new QTcpServer;
        m_server->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_server,
            [this] {
                QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                    while (QTcpSocket *client = m_server->nextPendingConnection())
                        serve(client);
                });
                m_server->listen(QHostAddress::LocalHost);
            },
            Qt::BlockingQueuedConnection);
    }

    ~ConnectProxy()
    {
        QMetaObject::invokeMethod(
            m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    quint16 port() const { return m_server->serverPort(); }
    /// The proxy's address for https_proxy, with credentials when given.
    QByteArray address(const QString &user = QString(), const QString &password = QString()) const
    {
        const QByteArray credentials = user.isEmpty() ? QByteArray() : (user + ':' + password + '@').toUtf8();
        return "http://" + credentials + "127.0.0.1:" + QByteArray::number(port());
    }

    /// Serves \a script at pacUrl() from now on.
    void setPac(const QByteArray &script)
    {
        QMutexLocker locker(&m_mutex);
        m_pac = script;
    }
    QString pacUrl() const { return QStringLiteral("http://127.0.0.1:%1/proxy.pac").arg(port()); }

    /// The request heads read so far, whole (request line and headers).
    QList<QByteArray> heads() const
    {
        QMutexLocker locker(&m_mutex);
        return m_heads;
    }
    /// Their request lines ("CONNECT host:port HTTP/1.1").
    QStringList requestLines() const
    {
        QStringList lines;
        for (const QByteArray &head : heads())
            lines << QString::fromUtf8(head.left(head.indexOf("\r\n")));
        return lines;
    }

private:
    // Reads request heads from \a client until one opens a tunnel.
    void serve(QTcpSocket *client)
    {
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] {
            if (client->property("tunnel").toBool())
                return;
            QByteArray buffer = client->property("buffer").toByteArray() + client->readAll();
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (buffer.size() > 16384)
                    client->abort();
                else
                    client->setProperty("buffer", buffer);
                return;
            }
            const QByteArray head = buffer.left(end);
            client->setProperty("buffer", buffer.mid(end + 4));
            {
                QMutexLocker locker(&m_mutex);
                m_heads << head;
            }
            answer(client, head);
        });
    }

    void answer(QTcpSocket *client, const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> request = lines.first().trimmed().split(' ');
        QByteArray pac;
        {
            QMutexLocker locker(&m_mutex);
            pac = m_pac;
        }
        if (request.size() == 3 && request.at(0) == "GET" && request.at(1) == "/proxy.pac" && !pac.isEmpty()) {
            client->write("HTTP/1.1 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\nContent-Length: " +
                          QByteArray::number(pac.size()) + "\r\nConnection: close\r\n\r\n" + pac);
            client->disconnectFromHost();
            return;
        }
        if (request.size() != 3 || request.at(0) != "CONNECT") {
            client->write("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            client->disconnectFromHost();
            return;
        }
        if (!m_expected.isEmpty()) {
            bool authorised = false;
            for (const QByteArray &line : lines) {
                if (line.toLower().startsWith("proxy-authorization:"))
                    authorised = line.mid(line.indexOf(':') + 1).trimmed() == m_expected;
            }
            if (!authorised) {
                client->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                              "Proxy-Authenticate: Basic realm=\"velmora-test\"\r\nContent-Length: 0\r\n\r\n");
                return;
            }
        }
        const quint16 port = request.at(1).mid(request.at(1).lastIndexOf(':') + 1).toUShort();
        auto *upstream = new QTcpSocket(client);
        client->setProperty("tunnel", true);
        QObject::connect(upstream, &QTcpSocket::connected, client, [client, upstream] {
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
            upstream->write(client->property("buffer").toByteArray() + client->readAll());
            QObject::connect(client, &QTcpSocket::readyRead, upstream,
                             [client, upstream] { upstream->write(client->readAll()); });
            QObject::connect(upstream, &QTcpSocket::readyRead, client,
                             [client, upstream] { client->write(upstream->readAll()); });
            QObject::connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            QObject::connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
        });
        QObject::connect(upstream, &QTcpSocket::errorOccurred, client, [client, upstream] {
            if (upstream->state() != QAbstractSocket::ConnectedState) {
                client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                client->disconnectFromHost();
            }
        });
        upstream->connectToHost(QHostAddress::LocalHost, port);
    }

    QByteArray m_expected;
    QThread m_thread;
    QTcpServer *m_server = nullptr;
    mutable QMutex m_mutex;
    QList<QByteArray> m_heads;
    QByteArray m_pac;
};
