/*
 * Serves the key API over HTTP or HTTPS and logs every request. `start` opens a data module of its
 * own on this thread for token checks, starts the desk worker and one worker per configured
 * encoder, routes each action path to `handle`, and binds a guarded listening socket per address.
 * `handle` refuses by method, size, token and body, then parks the responder in `m_pending` under
 * a fresh id and submits the call to a worker. The worker's callback queues `answer` back to
 * `m_context`'s thread, which maps the exit code to a status, replies and logs.
 */
#include "KeyServer.h"

#include "ApiRequest.h"
#include "cli/CliMessages.h"
#include "cli/FrontDeskCli.h"
#include "core/Random.h"
#include "core/db/TDm.h"
#include "core/ops/operators/ApiTokens.h"
#include "core/ops/operators/Operators.h"

#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace {
using StatusCode = QHttpServerResponder::StatusCode;

// Room for the request line and headers on top of the largest body.
constexpr qint64 kHeaderAllowance = 16 * 1024;

// A listening socket whose connections are watched before the HTTP server reads them: a client that
// sends more than a request may hold, without waiting for the answer, is answered 413 and cut off,
// so that an oversized body is never gathered in memory; idle connections and those without a token
// are the guard's. With TLS, each connection is encrypted.
class GuardedTcpServer final : public QTcpServer
{
public:
    GuardedTcpServer(qint64 limit, std::optional<QSslConfiguration> tls, ConnectionGuard& guard)
        : m_limit(limit), m_tls(std::move(tls)), m_guard(guard)
    {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // With TLS the socket is a QSslSocket, so that encryption can be started on it once it
        // holds the descriptor.
        QTcpSocket* socket = m_tls ? new QSslSocket(this) : new QTcpSocket(this);
        // A descriptor the socket cannot take leaves nothing behind: the socket is deleted before
        // anything watches it.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Bytes received since the last answer was written.
        auto received = std::make_shared<qint64>(0);
        const qint64 limit = m_limit;
        // The count is shared with the bytesWritten handler below and summed over every readyRead
        // since the last answer; with a limit of 81920 (a 65536-byte body plus the header
        // allowance), the read that takes the total to 81921 cuts the client off.
        connect(socket, &QIODevice::readyRead, socket, [socket, received, limit] {
            *received += socket->bytesAvailable();
            if (*received <= limit)
                return;
            // The HTTP server's reader is connected after this one and never sees these bytes.
            QObject::disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
            // Written raw on the socket, because the HTTP server never parsed this request and has
            // no responder for it.
            const QByteArray body = R"({"ok":false,"error":"the request is too large"})";
            socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nConnection: "
                          "close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // Closing after the write lets the queued 413 go out before the connection ends.
            socket->disconnectFromHost();
        });
        // Any answer sent resets the count, so each request on a kept-alive connection gets the
        // whole limit.
        connect(socket, &QIODevice::bytesWritten, socket, [received] { *received = 0; });
        // The guard watches the socket from acceptance, before encryption starts and before the
        // HTTP server takes it.
        m_guard.watch(socket);
        if (m_tls) {
            auto* secure = static_cast<QSslSocket*>(socket);
            secure->setSslConfiguration(*m_tls);
            secure->startServerEncryption();
        }
        // Hands the socket to the HTTP server bound to this listener, which takes it as the next
        // pending connection.
        addPendingConnection(socket);
    }

private:
    qint64 m_limit;
    std::optional<QSslConfiguration> m_tls;
    ConnectionGuard& m_guard;
};

void reply(QHttpServerResponder& responder, int status, const QJsonObject& body,
           const QList<std::pair<QByteArray, QByteArray>>& headers = {})
{
    // Compact JSON, with Content-Length taken from the very bytes written as the body.
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    responder.writeStatusLine(static_cast<StatusCode>(status));
    responder.writeHeader("Content-Type", "application/json");
    responder.writeHeader("Content-Length", QByteArray::number(json.size()));
    for (const auto& [key, value] : headers)
        responder.writeHeader(key, value);
    responder.writeBody(json);
}

QJsonObject refusal(const QString& reason)
{
    return QJsonObject{{u"ok"_s, false}, {u"error"_s, reason}};
}

// The bearer token of the Authorization header; empty when there is none.
QString bearerToken(const QHttpServerRequest& request)
{
    // The first Authorization header whose value starts with the Bearer scheme, in any case, gives
    // the token: "bearer  abc " trims to "bearer  abc" and yields "abc". A header of just "Bearer"
    // is too short and yields nothing.
    for (const auto& [name, value] : request.headers()) {
        if (name.compare("Authorization", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray trimmed = value.trimmed();
        if (trimmed.size() > 7 && trimmed.left(7).compare("Bearer ", Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(trimmed.mid(7).trimmed());
    }
    return {};
}

std::optional<QSslConfiguration> tlsConfiguration(const Installation& installation,
                                                  const ServerConfig& config, QString* error)
{
    // Without TLS there is no configuration and no error; the caller tells this apart from a
    // failure by asking the config again.
    if (!config.tls())
        return std::nullopt;
    const auto path = [&installation](const QString& file) {
        return serverFilePath(installation.home(), file);
    };
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(path(config.certificate), QSsl::Pem);
    QFile keyFile(path(config.privateKey));
    QSslKey key;
    if (keyFile.open(QIODevice::ReadOnly)) {
        const QByteArray pem = keyFile.readAll();
        // The PEM does not say the key's algorithm, so RSA, EC and DSA are tried in that order and
        // the first that loads is kept.
        for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
            key = QSslKey(pem, algorithm, QSsl::Pem);
            if (!key.isNull())
                break;
        }
    }
    // When both are missing, the error names the certificate.
    if (chain.isEmpty() || key.isNull()) {
        *error = chain.isEmpty() ? u"no certificate in "_s + config.certificate
                                 : u"no private key in "_s + config.privateKey;
        return std::nullopt;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    // Clients are not asked for a certificate; the bearer token is what admits them.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}
} // namespace

QString RequestLog::text() const
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    // One log line; "-" stands for a missing token or action, and encoder, exit and reason appear
    // only when set.
    QString line = u"%1 token=%2 action=%3"_s.arg(remote, tokenName.isEmpty() ? u"-"_s : tokenName,
                                                  action.isEmpty() ? u"-"_s : action);
    if (!encoder.isEmpty())
        line += u" encoder="_s + encoder;
    line += u" status=%1"_s.arg(status);
    // A negative exit code marks a request that never reached a command.
    if (exitCode >= 0)
        line += u" exit=%1"_s.arg(exitCode);
    if (!reason.isEmpty())
        line += u" reason=\""_s + reason + u'"';
    // Measured from receipt, so a request's time in a worker's queue counts too.
    line += u" ms=%1"_s.arg(duration_cast<milliseconds>(finished - received).count());
    return line;
}

KeyServer::KeyServer(Installation installation, ServerConfig config, ServerSeams seams,
                     std::function<void(const RequestLog&)> log)
    : m_installation(std::move(installation)), m_config(std::move(config)), m_seams(std::move(seams)),
      m_log(std::move(log)),
      m_guard(std::chrono::seconds(m_config.idleSeconds), m_config.maxPendingConnections)
{}

KeyServer::~KeyServer()
{
    // The workers end before anything they answer through.
    m_encoders.clear();
    m_desk.reset();
}

bool KeyServer::start(QString* error)
{
    // The exposure check runs before any database, worker or socket is opened.
    if (const std::optional<QString> exposed = exposureRefusal(m_config, m_installation.home())) {
        *error = *exposed;
        return false;
    }
    m_messages = std::make_unique<CliMessages>(nullptr);
    m_random = m_seams.random();
    // This data module serves the server's own thread (token look-ups and message texts); each
    // worker opens its own.
    m_dm = std::make_unique<TDm>(m_installation, *m_messages, *m_seams.clock, *m_random);
    if (!m_dm->DataModuleCreate()) {
        *error = m_messages->texts().join(u' ');
        return false;
    }
    m_desk = std::make_unique<DeskWorker>(m_installation, u"desk"_s, std::nullopt, m_seams);
    if (!m_desk->start(error))
        return false;
    // A worker that cannot start ends the start with its reason; the workers already started are
    // left to the destructor.
    for (const EncoderConfig& encoder : m_config.encoders) {
        auto worker = std::make_unique<DeskWorker>(m_installation, encoder.name, encoder.settings, m_seams);
        if (!worker->start(error))
            return false;
        m_encoders.emplace(encoder.name, std::move(worker));
    }

    for (const QString& action : apiActions()) {
        // One route per action; every other path or method falls to the missing handler below.
        m_http.route(u"/api/v1/"_s + action,
                     [this, action](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                         handle(action, request, std::move(responder));
                     });
    }
    // A method Qt's router does not know never reaches an action's route, whatever the path.
    m_http.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        RequestLog entry;
        entry.remote = request.remoteAddress().toString();
        entry.received = entry.started = std::chrono::steady_clock::now();
        const QString path = request.url().path();
        // mid(8) strips "/api/v1/": "/api/v1/keys/new" gives "keys/new", a known action asked with
        // another method, so 405 with Allow: POST.
        const bool known = path.startsWith(u"/api/v1/"_s) && apiActions().contains(path.mid(8));
        entry.status = known ? 405 : 404;
        entry.reason = known ? u"use POST"_s : u"no such path: "_s + path;
        if (known)
            entry.action = path.mid(8);
        reply(responder, entry.status, refusal(entry.reason),
              known ? QList<std::pair<QByteArray, QByteArray>>{{"Allow", "POST"}}
                    : QList<std::pair<QByteArray, QByteArray>>{});
        entry.finished = std::chrono::steady_clock::now();
        if (m_log)
            m_log(entry);
    });

    // Built once and handed to every listening server.
    const std::optional<QSslConfiguration> tls = tlsConfiguration(m_installation, m_config, error);
    if (m_config.tls() && !tls)
        return false;
    for (const QHostAddress& address : m_config.addresses) {
        // Each listener cuts raw traffic at the body limit plus header room; `handle` bounds the
        // body itself exactly.
        auto* server = new GuardedTcpServer(m_config.maxBodyBytes + kHeaderAllowance, tls, m_guard);
        if (!server->listen(address, m_config.port)) {
            *error = u"cannot listen on %1 port %2: %3"_s.arg(address.toString())
                         .arg(m_config.port)
                         .arg(server->errorString());
            delete server;
            return false;
        }
        // The port actually bound is kept, which differs from the configured one when that is 0.
        m_ports.append(server->serverPort());
        m_http.bind(server);
    }
    return true;
}

void KeyServer::handle(const QString& action, const QHttpServerRequest& request,
                       QHttpServerResponder&& responder)
{
    RequestLog entry;
    entry.remote = request.remoteAddress().toString();
    entry.action = action;
    entry.received = entry.started = std::chrono::steady_clock::now();
    const auto refuse = [this, &entry,
                         &responder](int status, const QString& reason,
                                     const QList<std::pair<QByteArray, QByteArray>>& headers = {}) {
        entry.status = status;
        entry.reason = reason;
        reply(responder, status, refusal(reason), headers);
        entry.finished = std::chrono::steady_clock::now();
        if (m_log)
            m_log(entry);
    };

    // Refuses anything but POST, and says so in an Allow header.
    if (request.method() != QHttpServerRequest::Method::Post)
        return refuse(405, u"use POST"_s, {{"Allow", "POST"}});
    if (request.body().size() > m_config.maxBodyBytes)
        return refuse(413, u"the request is too large"_s);

    std::optional<ApiTokens::TokenRow> token;
    QString operatorName;
    try {
        // A token whose operator no longer exists counts as no token; a database failure answers
        // 503 rather than 401.
        token = ApiTokens::find(m_dm->db(), bearerToken(request));
        if (token) {
            const std::optional<OperatorRow> row = Operators::find(m_dm->db(), token->operatorId);
            if (!row)
                token.reset();
            else
                operatorName = row->name;
        }
    } catch (const std::exception& e) {
        return refuse(503, u"the database cannot check the token: "_s + QString::fromUtf8(e.what()));
    }
    if (!token)
        return refuse(401, u"a token in force is needed"_s, {{"WWW-Authenticate", "Bearer"}});
    entry.tokenName = token->name;
    // Only a request with a token in force frees its connection from the bound on connections
    // without one.
    m_guard.authenticated(responder.socket());

    QString error;
    const std::optional<ApiCall> call = parseApiCall(action, request.body(), &error);
    if (!call)
        return refuse(400, error);
    entry.encoder = call->encoder;
    DeskWorker* worker = m_desk.get();
    if (!call->encoder.isEmpty()) {
        const auto found = m_encoders.find(call->encoder);
        if (found == m_encoders.end())
            return refuse(404, u"no encoder named "_s + call->encoder);
        worker = found->second.get();
    }
    // The request can shorten the configured wait but not lengthen it: with 30 configured, 120
    // asked gives 30, 5 gives 5, none gives 30.
    const int waitSeconds =
        std::min(call->waitSeconds.value_or(m_config.cardWaitSeconds), m_config.cardWaitSeconds);

    // The responder stays on this thread: Qt's must be let go on its socket's thread, and a copy in
    // the worker's task would go with the task, on the worker's.
    const quint64 id = ++m_nextRequest;
    QTcpSocket* socket = responder.socket();
    // Keeps the guard from closing the connection as idle while a card wait runs long.
    m_guard.requestStarted(socket);
    m_pending.emplace(id, std::make_unique<PendingAnswer>(std::move(responder), socket, std::move(entry),
                                                          m_seams.responderReleased));
    // Looked up here on the server's data module, so that `answer` can tell a permission refusal
    // by its text.
    const QString permissionText = m_dm->text(TextKey{"Message", "Msg34"});
    QObject* context = &m_context;
    // The worker waits for a fresh card only for a new key that is not written over the card on
    // the encoder.
    worker->submit(call->script, call->arguments, token->operatorId, operatorName, call->needsCard,
                   call->newKey && !call->overwrite, waitSeconds * 1000,
                   [this, context, id, permissionText](const CommandResult& result) {
                       // The callback runs on the worker's thread; this queues `answer` to the
                       // thread of `m_context`, where the responder is kept.
                       QMetaObject::invokeMethod(context, [this, id, permissionText, result] {
                           answer(id, result, permissionText);
                       });
                   });
}

void KeyServer::answer(quint64 id, const CommandResult& result, const QString& permissionText)
{
    const auto found = m_pending.find(id);
    // An id no longer pending is dropped.
    if (found == m_pending.end())
        return;
    std::unique_ptr<PendingAnswer> pending = std::move(found->second);
    m_pending.erase(found);
    RequestLog entry = std::move(pending->entry);
    // Outcomes as the command line's exit codes say them.
    switch (result.exitCode) {
    case FrontDeskCli::Success:
        entry.status = 200;
        break;
    case FrontDeskCli::WrongUsage:
        entry.status = 400;
        break;
    case FrontDeskCli::Refused:
        // A refusal carrying the permission text is 403; one reporting a key in force is 409; any
        // other refusal is 422.
        entry.status = result.document.value(u"messages"_s).toArray().contains(permissionText) ? 403
                       : result.document.value(u"keyInForce"_s).toBool()                       ? 409
                                                                                               : 422;
        break;
    case FrontDeskCli::CardFailure:
    case FrontDeskCli::PartlyWritten:
        entry.status = 409;
        break;
    // Every other exit code, database failure included, is a server error.
    default:
        entry.status = 500;
    }
    entry.exitCode = result.exitCode;
    // The worker's start time replaces receipt as the started time; the logged ms still runs from
    // receipt.
    entry.started = result.started;
    QJsonObject body = result.document;
    body.insert(u"action"_s, entry.action);
    if (!entry.encoder.isEmpty())
        body.insert(u"encoder"_s, entry.encoder);
    // A client that went away meanwhile has nobody to answer.
    if (pending->socket && pending->socket->isOpen()) {
        reply(pending->responder, entry.status, body);
        m_guard.requestFinished(pending->socket);
    }
    // Destroying the pending answer lets the responder go here and calls the release hook before
    // the entry is logged.
    pending.reset();
    entry.finished = std::chrono::steady_clock::now();
    if (m_log)
        m_log(entry);
}

KeyServer::PendingAnswer::PendingAnswer(QHttpServerResponder&& responder, QTcpSocket* socket,
                                        RequestLog entry, const std::function<void()>& released)
    : responder(std::move(responder)), socket(socket), entry(std::move(entry)), released(released)
{}

KeyServer::PendingAnswer::~PendingAnswer()
{
    // Runs wherever the pending answer is destroyed, so tests see on which thread the responder is
    // let go.
    if (released)
        released();
}
