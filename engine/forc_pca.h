#pragma once
// Principal components of a set of FORC diagrams: every member's density
// on the common grid is a vector (its defined nodes, the same for all), the
// vectors are centred on their mean and decomposed by the singular value
// decomposition. A member's scores are its coordinates along the
// components; the mean plus scores times components gives back a diagram.
#include <string>
#include <vector>

struct ForcPca {
    std::string Error;                            // "" or why there is no decomposition
    std::vector<double> Mean;                     // per node
    std::vector<std::vector<double>> Components;  // the first ones kept, unit vectors over the nodes
    std::vector<double> Singular;                 // every singular value, falling
    std::vector<double> Explained;                // share of the variance of each of them
    std::vector<std::vector<double>> Scores;      // per member: on each kept component
};

// rows: one vector per member, all of one length, no NaN. keep: components
// kept (at most the members less one). Each component's sign makes its
// largest loading positive, so the same set decomposes alike every time.
ForcPca DecomposeSet(const std::vector<std::vector<float>>& rows, unsigned keep);

// The mean plus the scores times the kept components (missing scores 0).
std::vector<double> Reconstruct(const ForcPca& pca, const std::vector<double>& scores);
