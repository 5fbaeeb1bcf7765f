#include "Random.h"

#include <QDateTime>
#include <QRandomGenerator>

SeededRandom::SeededRandom(std::uint64_t seed) : m_engine(seed) {}

int SeededRandom::bounded(int low, int high)
{
    std::uniform_int_distribution<int> dist(low, high);
    return dist(m_engine);
}

int SystemRandom::bounded(int low, int high)
{
    // QRandomGenerator's upper bound is excluded; 64-bit arithmetic keeps high == INT_MAX in range.
    return static_cast<int>(
        QRandomGenerator::system()->bounded(static_cast<qint64>(low), static_cast<qint64>(high) + 1));
}

Random& systemRandom()
{
    static SystemRandom instance;
    return instance;
}

std::uint64_t freshSeed()
{
    // Seeding once from the clock alone would give two desks started in the same millisecond the
    // same card numbers; the system generator adds entropy.
    return QRandomGenerator::system()->generate64() ^
           static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
}
