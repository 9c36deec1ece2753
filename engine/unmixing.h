#pragma once
// End-members in the space of the first principal components: the vertices
// of a simplex (a segment for two, a triangle for three) that encloses the
// members' scores. A member's proportions are its barycentric coordinates
// in it, constrained to be non-negative and to sum to one; a point outside
// takes the proportions of the nearest point of the simplex, and its
// distance from it is the error of the mixture.
#include <cstddef>
#include <string>
#include <vector>

struct Mixture {
    std::vector<double> Proportions;  // per end-member, each >= 0, summing to one
    double Outside = 0;               // distance from the point to the simplex (0 inside)
};

// vertices: K end-members, each with K-1 coordinates; point: K-1 coordinates.
// Returns "" or why the end-members make no simplex (too few, coordinates
// of the wrong count, vertices on one line or plane).
std::string CheckSimplex(const std::vector<std::vector<double>>& vertices);
Mixture MixtureOf(const std::vector<std::vector<double>>& vertices, const std::vector<double>& point);

// The members at the vertices of the convex hull of the points (x, y),
// counter-clockwise from the lowest x; points on an edge are no vertices.
// Two or fewer distinct points: those points.
std::vector<std::size_t> HullVertices(const std::vector<double>& x, const std::vector<double>& y);
