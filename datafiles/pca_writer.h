#pragma once
// The tables of a set's principal components: the variance each component
// explains (pca_explained.csv), every member's scores (pca_scores.csv) and
// its proportions of the end-members (pca_proportions.csv). Each is written
// through a temporary beside path; returns "" or the error text.
#include <string>
#include <vector>

#include "engine/forc_pca.h"
#include "engine/unmixing.h"

// component,singular_value,variance_fraction,cumulative_fraction: a row per component.
std::string WritePcaExplained(const std::string& path, const ForcPca& pca);

// file,PC1,...,PCk: a row per member, in the order of names.
std::string WritePcaScores(const std::string& path, const std::vector<std::string>& names, const ForcPca& pca);

// file,<each end-member>,outside,residual: the proportions, the distance
// of the scores from the simplex, and the RMS of the density less the
// end-members' mixture over the RMS of the density (residual[k]).
std::string WritePcaProportions(const std::string& path, const std::vector<std::string>& names,
                                const std::vector<std::string>& endMembers, const std::vector<Mixture>& mixtures,
                                const std::vector<double>& residual);
