/*
 * Runs each release on a one-thread pool. start marks the object busy, the pool thread runs the
 * release on a connection of its own, and the outcome is posted back through m_reports, where the
 * busy flag clears and m_done runs.
 */
#include "core/ops/guest/BackgroundRelease.h"

#include "core/db/Database.h"
#include "core/ops/guest/RoomBoard.h"

#include <QMetaObject>

#include <memory>

BackgroundRelease::BackgroundRelease(QString location, QString passwordFile, Done done)
    : m_location(std::move(location)), m_passwordFile(std::move(passwordFile)), m_done(std::move(done))
{
    m_pool.setMaxThreadCount(1);
}

BackgroundRelease::~BackgroundRelease()
{
    // Blocks until a run's lambda, which captures this, has returned; a report it queued on
    // m_reports is dropped with m_reports.
    m_pool.waitForDone();
}

void BackgroundRelease::start(const QDateTime& now, const QString& guestTypeName, bool showStates)
{
    if (m_running)
        return;
    m_running = true;
    m_pool.start([this, now, guestTypeName, showStates] {
        const Outcome outcome = run(now, guestTypeName, showStates);
        // Queued on m_reports, so m_running and m_done are touched only on the creating thread,
        // never on the pool's.
        QMetaObject::invokeMethod(
            &m_reports,
            [this, outcome] {
                m_running = false;
                m_done(outcome);
            },
            Qt::QueuedConnection);
    });
}

BackgroundRelease::Outcome BackgroundRelease::run(const QDateTime& now, const QString& guestTypeName,
                                                  bool showStates) const
{
    Outcome outcome;
    // Opened, used and closed on this thread, as Qt's connections must be.
    const std::unique_ptr<Database> db = Database::open(m_location, &outcome.failure, m_passwordFile);
    // Database::open has filled outcome.failure; ended and busy stay false.
    if (!db)
        return outcome;
    try {
        outcome.ended = releaseExpiredStays(*db, now, guestTypeName, showStates);
    } catch (const DatabaseError& e) {
        outcome.failure = QString::fromUtf8(e.what());
        outcome.busy = e.busy();
    }
    return outcome;
}
