#pragma once
// The music's and the sound bank's own random generator. Drawing from the game's global one
// would shift every seeded board whenever a bar changed or an effect picked its pitch.
#include "tc/random.h"

tc::Random& audioRandom();
