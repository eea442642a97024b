#include "orders/sold_orders.h"
