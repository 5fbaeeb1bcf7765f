#include "Random.h"

#include <QDateTime>
#include <QRandomGenerator>

SeededRandom::SeededRandom(std::uint64_t seed) : m_engine(seed) {}

int SeededRandom::bounded(int low, int high)
{
    std::uniform_int_distribution<int> dist(low, high);
    return dist(m_engine);
}

std::uint64_t freshSeed()
{
    // Seeding once from the clock alone would give two desks started in the same millisecond the
    // same card numbers; the system generator adds entropy.
    return QRandomGenerator::system()->generate64() ^
           static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
}
