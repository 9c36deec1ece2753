#pragma once
// The analysis of one file of a batch run (driver/batch.h runs it in the
// file's own process): read, corrected, analysed, every output written.
#include "driver/batch.h"

BatchResult AnalyseBatchFile(const BatchOptions& options, const BatchJob& job);
