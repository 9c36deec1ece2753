#pragma once
// Figure files: one drawing routine on the cairo surface of each format
// (PNG image, PDF, SVG), written through a temporary beside the final name.
//
// SVG text: cairo's SVG surface writes glyph outlines, which no program can
// search, edit or re-font. The SVG page is therefore drawn without text and
// every text is added as a real <text> element (font DejaVu Sans, placed
// with cairo's metrics of that font, anchored start, middle or end so a
// viewer lacking the font still aligns it).
#include <functional>
#include <string>

#include "figures/figure.h"

// "png", "pdf", "svg" (any case); false for anything else.
bool FigureFormatFromName(const std::string& name, FigureFormat& format);
const char* FigureExtension(FigureFormat format);  // ".png", ".pdf", ".svg"

// Each returns "" when path was written, else the error text (naming the
// file and the system's reason, or what is wrong with the size); on failure
// a previous file at path is untouched and no temporary is left.
std::string WriteForcFigure(const std::string& path, const ForcFigure& fig, const FigureSize& size,
                            FigureFormat format);
// Asked once a figure is drawn and encoded, before it takes its name: false
// leaves nothing of it (not counted as a failed write), "" returned. A figure
// drawn while the result it belongs to is still being computed waits here.
using KeepFigure = std::function<bool()>;
std::string WriteCurvesFigure(const std::string& path, const CurvesFigure& fig, const FigureSize& size,
                              FigureFormat format, const KeepFigure& keep = {});
std::string WriteScoresFigure(const std::string& path, const ScoresFigure& fig, const FigureSize& size,
                              FigureFormat format);
std::string WritePcaScoresFigure(const std::string& path, const PcaScoresFigure& fig, const FigureSize& size,
                                 FigureFormat format);
std::string WriteSeriesFigure(const std::string& path, const SeriesFigure& fig, const FigureSize& size,
                              FigureFormat format);
