// Text and number tools (placeholder until the implementation lands).
#include "mctools.h"
