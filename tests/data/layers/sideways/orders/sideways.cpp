#include "rating/rating_commands.h"
