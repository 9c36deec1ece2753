// Shared helpers for the test executables (see test_support.h).
#include "support/test_support.h"
