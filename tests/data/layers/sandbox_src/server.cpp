#include "json.h"
#include "text/charset.h"
