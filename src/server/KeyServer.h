#pragma once

#include "ConnectionGuard.h"
#include "DeskWorker.h"
#include "ServerConfig.h"
#include "core/settings/Installation.h"

#include <QHttpServer>
#include <QHttpServerResponder>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

class QHttpServerRequest;
class TDm;
class CliMessages;
class Random;

// One line of the request log. Never the token: its name.
struct RequestLog
{
    QString remote;
    QString tokenName; // empty when no token in force was presented
    QString action;
    QString encoder;
    int status = 0;
    int exitCode = -1; // the command line's exit code, when a command ran
    QString reason;    // why the request was refused before any command ran
    std::chrono::steady_clock::time_point received;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point finished;

    QString text() const;
};

// The key server: the API of frontdesk-server over HTTP (or HTTPS), on the installation's database,
// with one worker per encoder and one for the requests that touch no card. Lives on the thread
// that runs the event loop; the workers on their own.
class KeyServer
{
public:
    KeyServer(Installation installation, ServerConfig config, ServerSeams seams,
              std::function<void(const RequestLog&)> log);
    ~KeyServer();
    KeyServer(const KeyServer&) = delete;
    KeyServer& operator=(const KeyServer&) = delete;

    // Starts the workers and listens; false and the reason when any of it fails, or when the
    // configuration would expose the server (exposureRefusal).
    bool start(QString* error);
    // The ports listened on, one per address (the chosen one when the configuration says 0).
    QList<quint16> ports() const { return m_ports; }

private:
    // A request handed to a worker: answered and let go here, on the sockets' thread, as Qt's
    // responder must be; the worker holds only its number.
    struct PendingAnswer
    {
        PendingAnswer(QHttpServerResponder&& responder, QTcpSocket* socket, RequestLog entry,
                      const std::function<void()>& released);
        ~PendingAnswer();
        PendingAnswer(const PendingAnswer&) = delete;
        PendingAnswer& operator=(const PendingAnswer&) = delete;

        QHttpServerResponder responder;
        QPointer<QTcpSocket> socket;
        RequestLog entry;
        std::function<void()> released;
    };

    void handle(const QString& action, const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void answer(quint64 id, const CommandResult& result, const QString& permissionText);

    Installation m_installation;
    ServerConfig m_config;
    ServerSeams m_seams;
    std::function<void(const RequestLog&)> m_log;
    // The tokens are checked here, on the event loop's thread, with a connection of its own.
    std::unique_ptr<CliMessages> m_messages;
    std::unique_ptr<Random> m_random;
    std::unique_ptr<TDm> m_dm;
    std::unique_ptr<DeskWorker> m_desk;
    std::map<QString, std::unique_ptr<DeskWorker>> m_encoders;
    // Outlives the HTTP server, whose sockets it watches.
    ConnectionGuard m_guard;
    QHttpServer m_http;
    QList<quint16> m_ports;
    // Answers come back to this thread through it; it goes before the HTTP server, and what it has
    // not delivered with it.
    QObject m_context;
    // Let go before the HTTP server whose connections they answer on.
    std::map<quint64, std::unique_ptr<PendingAnswer>> m_pending;
    quint64 m_nextRequest = 0;
};
