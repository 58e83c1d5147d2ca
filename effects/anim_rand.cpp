#include "effects/anim_rand.h"

unsigned anim_rand::seed_from_elapsed_ms(long long ms) {
    if (ms < 0) ms = 0;
    return static_cast<unsigned>(static_cast<long double>(ms) * static_cast<long double>(0.001));
}
