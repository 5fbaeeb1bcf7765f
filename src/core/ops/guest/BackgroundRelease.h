#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

// Runs the release timer's work (releaseExpiredStays) on a thread and a database connection of its
// own, so that the window never stands still for it: on a register of 200,000 cards, the few dozen
// leaving it every five minutes are taken out of the table and six indexes, a millisecond or two of
// writing that the window has no need to wait for. A connection is opened for each run and closed
// after it, as the desk connected (the location and the password file); a run every five minutes
// pays that gladly for never holding a second connection, nor a stale one after the server restarted.
class BackgroundRelease
{
public:
    struct Outcome
    {
        bool ended = false; // whether a card left the register or a room became vacant
        QString failure;    // the database's reason, empty when the run succeeded
        bool busy = false;  // the failure is another desk holding the database past the wait
    };
    using Done = std::function<void(const Outcome&)>;

    // `done` is called on the thread that made this object, from its event loop, and never once this
    // object is gone.
    BackgroundRelease(QString location, QString passwordFile, Done done);
    // Waits for a run under way.
    ~BackgroundRelease();
    BackgroundRelease(const BackgroundRelease&) = delete;
    BackgroundRelease& operator=(const BackgroundRelease&) = delete;

    // Starts a run, or does nothing while the last one has not reported (a database held up for
    // five minutes gains nothing from a second run waiting behind the first).
    void start(const QDateTime& now, const QString& guestTypeName, bool showStates);
    bool running() const { return m_running; }

private:
    Outcome run(const QDateTime& now, const QString& guestTypeName, bool showStates) const;

    QString m_location;
    QString m_passwordFile;
    Done m_done;
    QObject m_reports; // lives on the thread that made this object; what it has not delivered dies with it
    bool m_running = false;
    QThreadPool m_pool;
};
