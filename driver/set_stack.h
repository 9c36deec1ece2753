#pragma once
// --stack: repeated measurements of one specimen averaged on the first
// file's fields before the analysis, which then runs as for one file under
// the first file's identifier and "_stack".
#include "driver/batch_options.h"

int RunStack(const BatchOptions& o);
