#pragma once
// One grid for a set of FORC diagrams: the window that every member of the
// set was measured on, nodes a field step of the finest member apart, and
// each member's density brought onto those nodes. The set's analyses
// (FORC-PCA, the unmixing) compare the members node by node.
#include <string>
#include <vector>

#include "engine/field_window.h"
#include "engine/regular_grid.h"

// Which members share the window and which are left out. A member is left
// out when its window covers less than half of the set's median window (the
// box of the medians of the members' limits): the intersection would shrink
// to its corner. The common window is the intersection of the others.
struct CommonWindow {
    FieldWindow Window;              // invalid when no two members overlap
    std::vector<bool> Kept;          // per member
    std::vector<std::string> Why;    // per member left out: the reason; "" when kept
};
CommonWindow ChooseCommonWindow(const std::vector<FieldWindow>& windows);

// The nodes over w at the given step: from (HcMin, HbMin) while inside w
// (a step's thousandth of slack), with no density yet (every node NaN).
// Returns "" or why there is no grid (an invalid window, a step not
// positive, too many nodes).
std::string GridOverWindow(const FieldWindow& w, double step, RegularGrid& out);

// The density of src at every node of onto, interpolated between src's four
// nearest nodes (bilinear; undefined neighbours left out and the weights of
// the others scaled up while they hold at least half of the weight). A node
// up to one step of src beyond its outer nodes takes the edge's value;
// farther ones, and nodes without a defined neighbour, are NaN.
void ResampleOnto(const RegularGrid& src, RegularGrid& onto);
