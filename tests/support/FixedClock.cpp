/*
 * A test clock that holds the time given at construction.
 */
#include "FixedClock.h"

FixedClock::FixedClock(QDateTime now) : m_now(std::move(now)) {}
