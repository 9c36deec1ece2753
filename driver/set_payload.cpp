/*
 * Packs a density grid with its unit system and window into a byte string, and unpacks it again.
 * Put and Take copy raw object bytes, so both ends need the same byte order and type sizes, and
 * both must go through the fields in the same order.
 */
#include "driver/set_payload.h"

#include <cstdint>
#include <cstring>

namespace {

const char Magic[8] = {'T', 'v', 'x', 'G', 'r', 'i', 'd', '1'};

template <class T>
void Put(std::string& s, const T& v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T>
bool Take(const std::string& s, std::size_t& at, T& v) {
    if (s.size() - at < sizeof v) return false;
    std::memcpy(&v, s.data() + at, sizeof v);
    at += sizeof v;
    return true;
}

}  // namespace

std::string EncodeSetGrid(int unitSystem, const RegularGrid& g, const FieldWindow& w) {
    std::string s(Magic, sizeof Magic);
    Put(s, static_cast<int32_t>(unitSystem));
    for (double v : {g.Hc0, g.Hb0, g.Step, w.HcMin, w.HcMax, w.HbMin, w.HbMax}) Put(s, v);
    Put(s, g.NHc);
    Put(s, g.NHb);
    s.append(reinterpret_cast<const char*>(g.Dens.data()), g.Dens.size() * sizeof(float));
    return s;
}

bool DecodeSetGrid(const std::string& s, SetGrid& out) {
    if (s.size() < sizeof Magic || std::memcmp(s.data(), Magic, sizeof Magic) != 0) return false;
    std::size_t at = sizeof Magic;
    int32_t units = 0;
    RegularGrid& g = out.Grid;
    FieldWindow& w = out.Window;
    if (!Take(s, at, units) || !Take(s, at, g.Hc0) || !Take(s, at, g.Hb0) || !Take(s, at, g.Step) ||
        !Take(s, at, w.HcMin) || !Take(s, at, w.HcMax) || !Take(s, at, w.HbMin) || !Take(s, at, w.HbMax) ||
        !Take(s, at, g.NHc) || !Take(s, at, g.NHb))
        return false;
    // Multiplied in 64 bits, so large counts do not wrap to a small product. The rest must be
    // exactly n floats: 3 by 2 nodes need 24 bytes. After a false return, out may be partly
    // overwritten.
    const uint64_t n = uint64_t(g.NHc) * g.NHb;
    if (n == 0 || n > MaxGridNodes || s.size() - at != n * sizeof(float) || !(g.Step > 0)) return false;
    out.UnitSystem = units;
    g.Dens.resize(n);
    std::memcpy(g.Dens.data(), s.data() + at, n * sizeof(float));
    return true;
}
