#include "ConnectionGuard.h"

#include <QTcpSocket>
#include <QTimer>

ConnectionGuard::ConnectionGuard(std::chrono::milliseconds idle, int maxPending)
    : m_idle(idle), m_maxPending(maxPending)
{}

void ConnectionGuard::watch(QTcpSocket* socket)
{
    qsizetype withoutToken = 0;
    for (const Connection& connection : std::as_const(m_connections))
        withoutToken += connection.authenticated ? 0 : 1;
    if (withoutToken >= m_maxPending)
        closeOldestWithoutToken();

    // The timer is the socket's child: it cannot outlive it.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    timer->setInterval(m_idle);
    QObject::connect(timer, &QTimer::timeout, &m_context, [this, socket] { closeIdle(socket); });
    // Anything received (a part of a request counts) or an answer sent starts the idle time again.
    QObject::connect(socket, &QIODevice::readyRead, timer, qOverload<>(&QTimer::start));
    QObject::connect(socket, &QIODevice::bytesWritten, timer, qOverload<>(&QTimer::start));
    QObject::connect(socket, &QAbstractSocket::disconnected, &m_context, [this, socket, timer] {
        timer->stop();
        m_connections.remove(socket);
    });
    // A socket destroyed while connected has taken its timer with it.
    QObject::connect(socket, &QObject::destroyed, &m_context,
                     [this](QObject* gone) { m_connections.remove(gone); });
    m_connections.insert(socket, Connection{timer, false, 0, ++m_accepted});
    timer->start();
}

void ConnectionGuard::authenticated(QTcpSocket* socket)
{
    const auto found = m_connections.find(socket);
    if (found != m_connections.end())
        found->authenticated = true;
}

void ConnectionGuard::requestStarted(QTcpSocket* socket)
{
    const auto found = m_connections.find(socket);
    if (found != m_connections.end())
        ++found->serving;
}

void ConnectionGuard::requestFinished(QTcpSocket* socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    found->serving = std::max(0, found->serving - 1);
    found->idle->start();
}

void ConnectionGuard::closeIdle(QTcpSocket* socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end() || found->serving > 0)
        return;
    m_connections.erase(found);
    close(socket);
}

void ConnectionGuard::closeOldestWithoutToken()
{
    QObject* oldest = nullptr;
    quint64 order = 0;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        if (!it->authenticated && (!oldest || it->order < order)) {
            oldest = it.key();
            order = it->order;
        }
    }
    if (!oldest)
        return;
    m_connections.take(oldest).idle->stop();
    // A connection without a token has no request being served: nothing of its is lost.
    close(static_cast<QTcpSocket*>(oldest));
}

void ConnectionGuard::close(QTcpSocket* socket)
{
    socket->abort();
    // Let go here too, in case the HTTP server no longer watches it (a request it could not parse).
    socket->deleteLater();
}
