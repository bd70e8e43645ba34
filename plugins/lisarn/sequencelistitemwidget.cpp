#include "sequencelistitemwidget.h"
