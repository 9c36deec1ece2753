#pragma once
// Field units, named once: the files give fields in oersted (cgs) or tesla
// (SI), figures show SI fields in millitesla.
constexpr double OePerTesla = 1e4;
constexpr double MilliteslaPerTesla = 1e3;
