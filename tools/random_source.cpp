// The process-wide random source and the random failure test built on it.
#include "mctools.h"

namespace {

// One sequence for the whole run, so that every run draws the same numbers.
std::uint32_t RandomSeed = 0;

}  // namespace

double RandomDraw()
{
    RandomSeed = RandomSeed * 134775813u + 1u;
    return static_cast<double>(RandomSeed) / 4294967296.0;
}

void ResetRandomSource(std::uint32_t Seed)
{
    RandomSeed = Seed;
}

std::uint32_t RandomSeedNow()
{
    return RandomSeed;
}

bool RandomChanceEvenWithFailuresOff(double Value, double Threshold, double Probability)
{
    // The sequence advances only for a value above the threshold.
    if (!(Value > Threshold))
        return false;
    return RandomDraw() < Threshold * Probability / Value;
}

bool RandomChance(double Value, double Threshold, double Probability)
{
    if (RandomFailuresOff)
        return false;
    return RandomChanceEvenWithFailuresOff(Value, Threshold, Probability);
}
