#pragma once
// The analyses across the files of a batch run. --stack averages repeats
// of one specimen before the analysis; --pca analyses every file with one
// smoothing factor, brings the densities onto one grid over the common
// measured window and decomposes them into principal components, with the
// unmixing into end-members; --series puts the files in the order of a
// number from their headers or names.
#include "driver/batch_options.h"

// True when the options ask for one of them.
bool IsSetBatch(const BatchOptions& o);

// Runs the batch with the set's analysis; returns the exit status (0 when
// every file and the set's outputs were done).
int RunSetBatch(const BatchOptions& o);
