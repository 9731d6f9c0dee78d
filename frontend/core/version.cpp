#include "frontend/core/version.h"
