/*
 * Builds the clock and the random source from test environment variables, falling back to the
 * system clock and a freshly seeded generator. StillClock returns the one time it was given on
 * every call. Each factory returns nullptr when its variable is set but does not parse.
 */
#include "TestSeams.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {
class StillClock final : public Clock
{
public:
    explicit StillClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }

private:
    QDateTime m_now;
};
} // namespace

std::unique_ptr<Clock> TestSeams::clock()
{
    if (!qEnvironmentVariableIsSet("FRONTDESK_TEST_NOW"))
        return std::make_unique<SystemClock>();
    const QDateTime now = QDateTime::fromString(qEnvironmentVariable("FRONTDESK_TEST_NOW"), Qt::ISODate);
    if (!now.isValid())
        return nullptr;
    return std::make_unique<StillClock>(now);
}

std::unique_ptr<Random> TestSeams::random()
{
    if (!qEnvironmentVariableIsSet("FRONTDESK_TEST_SEED"))
        return std::make_unique<SeededRandom>(freshSeed());
    bool ok = false;
    const qulonglong seed = qEnvironmentVariable("FRONTDESK_TEST_SEED").toULongLong(&ok);
    if (!ok)
        return nullptr;
    return std::make_unique<SeededRandom>(seed);
}
