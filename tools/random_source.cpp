// The process-wide random source.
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
