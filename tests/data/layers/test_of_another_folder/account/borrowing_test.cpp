#include "orders/shared_fixture.h"
