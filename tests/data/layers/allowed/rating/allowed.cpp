#include "orders/rating_deadlines.h"
#include "text/charset.h"
#include <QUrl>
