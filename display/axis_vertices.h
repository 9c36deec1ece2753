#pragma once
// The GL-free pieces of the scales, axes, cursor mark and curve matrices.
// They work on the Thing and the Axis records of a curve, so they can be used
// (and tested) without a Curv and without a GL context; the Display members
// that take a Curv pick its records and add the buffer loads.
#include <cstdint>

#include "display/model.h"

class AGM;

// Equal scales on both axes of a density plane T whose first curve has the
// dependent axis D: ph and PixPer of both, with the spans starting at their
// variable's Min (Axis::Scale re-centres them afterwards).
void ConstrainAxes(Thing& T, Axis& D);

// Scale matching of a Thing with independent axis I to the colour
// saturation: the matched curve's axis m gets a scale from I's variable,
// OverSat and MaxDens. MatchColors copies colours c1, c1+1 of scheme 0 into
// c2, c2+1 of both schemes.
void MatchAxisScale(const AGM& agm, const Axis& I, Axis& m);
void MatchColors(Display& d, int c1, int c2);

// Most tics MakeTics keeps for one axis, so that the axis line plus two
// vertices per tic still fit the 16-bit vertex count and scratch capacity.
constexpr uint32_t MaxTicsPerAxis = 32766;

// True for the rotated Preisach plane: the independent axis shows Hc, the
// vertices are stored in (H, HR) and the matrix turns them into (Hc, Hb).
bool IsRotatedPlane(const Display& d, const Axis& I);

// The visible value of the axis nearest to zero: the lower edge when the whole
// span is positive, else the upper edge or 0, whichever is lower. The other
// axis of the plot is drawn there.
float AxisBase(const Axis& a);

// Tics of the independent axis I (MakeTics, tic length from D's scale) and the
// vertices of I's line and tics into d.TicX/TicY. Returns the vertex count.
uint16_t IndepAxisVertices(Display& d, Axis& I, Axis& D);

// The same for the dependent axis D, drawn at I's base value.
uint16_t DepAxisVertices(Display& d, Axis& I, Axis& D);

// The X-shaped cursor mark at (I's Cur, D's Cur): two lines, four vertices.
void CursorVertices(const Display& d, const Axis& I, const Axis& D, float x[4], float y[4]);

// The |density| of the shown cells below which the fraction p/100 of them
// lie (undefined cells left out); 0 without cells.
float DensityPercentile(const AGM& agm, float p);

// Colours a density (which 1), bar graph (3) or comb (4) curve hands to its
// shader; a density curve also sets the saturation density of the AGM object.
void CurvColors(const Display& d, AGM& agm, uint32_t which, uint16_t colorIdx, float pos[3], float neg[3]);

// The matrix that maps the data of a curve with dependent axis D in thing T
// onto T's rectangle; stops when either axis has no usable scale.
void ComputeMVP(const Display& d, const Thing& T, const Axis& I, const Axis& D, float mvp[16]);
