#include "sequencelistwidget.h"
