#include "engine/database.h"
#include "engine/query.h"
