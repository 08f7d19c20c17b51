#include "learning/apprentissage.h"

int option_apprentissage = 0;
std::int32_t scores_apprentissage[10] = {};
std::int32_t score_apprentissage = SANS_REFERENCE;
