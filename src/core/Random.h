#pragma once

#include <cstdint>
#include <random>

// Card numbers and room ids draw from one generator; secrets (passwords, the authorization code)
// from the system's.
class Random
{
public:
    virtual ~Random() = default;
    // A number drawn uniformly from low to high, both included.
    virtual int bounded(int low, int high) = 0;
};

// Deterministic for a given seed; the program seeds it once from the clock and the system's entropy.
class SeededRandom final : public Random
{
public:
    explicit SeededRandom(std::uint64_t seed);
    int bounded(int low, int high) override;

private:
    std::mt19937_64 m_engine;
};

// The operating system's cryptographically secure source; no state of its own.
class SystemRandom final : public Random
{
public:
    int bounded(int low, int high) override;
};

// One shared instance, for the secrets the program generates.
Random& systemRandom();

std::uint64_t freshSeed();
