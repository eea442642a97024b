#include "orders/sold_orders.h"
#include "text/charset.h"
#include <QUrl>
