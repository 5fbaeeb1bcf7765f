#pragma once

#include "ApiRequest.h"
#include "core/settings/Installation.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class Random;

// The seams a worker runs on: the clock, and a random source for card numbers and one for secrets,
// each worker its own (a source is not shared between threads); and what a test watches of the server.
struct ServerSeams
{
    Clock* clock = nullptr;
    std::function<std::unique_ptr<Random>()> random;
    std::function<std::unique_ptr<Random>()> secrets;
    // Called where and when a request's HTTP responder is let go (tests watch the thread).
    std::function<void()> responderReleased;
    // Called on the worker's thread after each command of a request, with its words (tests lay
    // another card between the steps of an action).
    std::function<void(const QStringList& command)> commandDone;
};

// What one command gave, as the command line's JSON document and exit code, and when it ran.
struct CommandResult
{
    int exitCode = 1;
    QJsonObject document;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point finished;
};

// One thread with its own data module (and so its own database connection): the commands given to
// it run one at a time, in the order given. With encoder settings it serves that encoder: a command
// that works on a card first waits for one to lie on it.
class DeskWorker
{
public:
    DeskWorker(Installation installation, QString name, std::optional<QMap<QString, QString>> encoder,
               ServerSeams seams);
    // Lets the command running end (a wait for a card ends at once) and ends the thread.
    ~DeskWorker();
    DeskWorker(const DeskWorker&) = delete;
    DeskWorker& operator=(const DeskWorker&) = delete;

    // Starts the thread and the data module on it; false and the reason when it cannot start.
    bool start(QString* error);

    const QString& name() const { return m_name; }

    // Queues a command of the command line (or a script of them), run for the operator; `done` is
    // called on the worker's thread with the result. `waitMs` is how long a card command waits for a
    // card; with `newCard`, for a card other than the one this encoder wrote a key on last, so that a
    // queue of new keys takes one card each.
    void submit(ApiCall::Script script, const QStringList& arguments, const QString& operatorId,
                const QString& operatorName, bool needsCard, bool newCard, int waitMs,
                std::function<void(const CommandResult&)> done);

    struct State;

private:
    void stop();

    QString m_name;
    QThread m_thread;
    // Lives on m_thread; the commands are queued to it.
    QObject m_context;
    std::unique_ptr<State> m_state;
    std::atomic<bool> m_stopping{false};
};
