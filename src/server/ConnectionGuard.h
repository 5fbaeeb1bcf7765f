#pragma once

#include <QHash>
#include <QObject>

#include <chrono>

class QTcpSocket;
class QTimer;

// The key server's connections, watched from the moment they are accepted: one that sends nothing
// for the idle time while none of its requests is being served is closed, and the connections that
// have not yet shown a token in force are few, so that idle sockets cannot keep the
// property-management system out. Lives on the sockets' thread.
class ConnectionGuard
{
public:
    ConnectionGuard(std::chrono::milliseconds idle, int maxPending);
    ConnectionGuard(const ConnectionGuard&) = delete;
    ConnectionGuard& operator=(const ConnectionGuard&) = delete;

    // A new connection; when it makes one too many without a token, the oldest of those is closed.
    void watch(QTcpSocket* socket);
    // The connection showed a token in force: it no longer counts against the bound.
    void authenticated(QTcpSocket* socket);
    // One of its requests is being served (a key request may wait long for its card): the connection
    // is not idle until the answer is written.
    void requestStarted(QTcpSocket* socket);
    void requestFinished(QTcpSocket* socket);

private:
    struct Connection
    {
        QTimer* idle = nullptr;
        bool authenticated = false;
        int serving = 0;
        quint64 order = 0;
    };

    void closeIdle(QTcpSocket* socket);
    void closeOldestWithoutToken();
    void close(QTcpSocket* socket);

    std::chrono::milliseconds m_idle;
    int m_maxPending;
    quint64 m_accepted = 0;
    QHash<QObject*, Connection> m_connections;
    // The context of every connection to the sockets: they end with the guard.
    QObject m_context;
};
