// The key table: the one list of the keys and their meanings.
#include "driver/keys_table.h"

// Holds the key descriptions as plain text and turns them into the printed listing. The table is
// built on the first call and kept until the program ends, so callers may keep the returned
// reference. KeyListing walks the rows in the order they stand here, so moving a row moves its
// line in the listing.
const std::vector<KeyMeaning>& KeyMeanings() {
    // Each row needs all three strings, with "" for no Shift meaning: a field left out becomes a
    // null pointer, which KeyListing would dereference. Neighbouring literals without a comma join
    // into one, so a lost comma between two meanings merges them and leaves Shift null. A \x
    // escape takes in every hex digit after it, which is why the text of key E is split before
    // "1)"; joined, the 1 would become part of the escape.
    static const std::vector<KeyMeaning> keys = {
        {"1 ... 9", "lowers string-model mode n (section 9)", "raises it"},
        {";", "continues a frame that waits (stepping)", ""},
        {"A", "toggles consistent scales (\"MaintainScale\")", "toggles equal scales on density plots"},
        {"B", "toggles the outlines of the density cells", "the same"},
        {"C", "weakens the density colours (over-saturation \xC3\xB7 sensitivity) and lengthens the MrH bars' scale "
              "alike", "strengthens them (\xC3\x97 sensitivity)"},
        {"D", "one point fewer ignored at the high-field end of every FORC; Control+D toggles DROP_FIRST",
         "one point more ignored"},
        {"E", "drift correction factor \xE2\x88\x92 0.1 (down to \xE2\x88\x92" "1)",
         "switches drift correction on at 1.0, then + 0.1 (up to 2)"},
        {"F", "keyboard increment factor (the step of keys S and I) \xC3\xB7 sensitivity", "\xC3\x97 sensitivity"},
        {"G", "smoothing factor one lower, 0 (the exact density) the floor; 2 goes straight to 0 (section 18)",
         "one higher (0 goes straight to 2), up to 20"},
        {"H", "the selected density plot switches between the (Hc, Hb) and the (H, HR) plane", "the same"},
        {"I", "interaction \xE2\x88\x92 step \xC3\x97 increment factor", "+ step \xC3\x97 increment factor"},
        {"K", "sensitivity: its square root", "its square"},
        {"M", "prints the field and moment ranges, this list of keys and the string-model modes", ""},
        {"N", "string-model cells \xC3\xB7 sensitivity (rounded up)", "\xC3\x97 sensitivity"},
        {"O", "writes each window k of the next frame to runID_k.png", "the same"},
        {"P", "toggles stepping", ""},
        {"R", "rescales the plots to the data; back to the total moment", ""},
        {"S", "slope correction \xE2\x88\x92 step \xC3\x97 increment factor", "+ step \xC3\x97 increment factor"},
        {"T", "the selected plot's toggle: Graph plots: rectify their curves; density plots: colour matching off "
              "or on", ""},
        {"U", "density plots show the smoothed value or its significance, value / standard error (with a "
              "smoothing factor above 0)", "the same"},
        {"V", "toggles verbose output", ""},
        {"W", "switches between the dark and the light colour scheme", "writes runID_syn.agm (as writeAGM)"},
        {"X", "writes the density, grid, profile and figure files of what is shown, as writeDensity, writeGrid, "
              "writeProfiles and writeFigure png do", "the same"},
        {"Z", "zooms out by the sensitivity, around the cursor", "zooms in"},
        {"[ ] \\", "moves the selected plot's clipping box down by 100, 10, 1 pixels", "up"},
        {"`", "in a Graph plot: shows or hides its selected curve",
         "the same; in an HM_Type plot: the next moment mode (total, then minus the reversible part, then the "
         "reversible part alone)"},
        {"Tab", "selects the next shown plot of the window", ""},
        {"Caps Lock", "selects the next curve of the selected plot", ""},
        {"Right, Left", "moves the cursor one point along its FORC; at an end, onto a neighbouring FORC or along "
                        "the field grid", ""},
        {"Down, Up", "moves the cursor to the next or previous FORC, at the nearest field", ""},
        {"Escape", "ends the running loop after its pass; ends a stepping wait", ""},
    };
    return keys;
}

// Builds the whole text anew on each call, every row ending in a newline, the last one too. Row P
// gives "  P: toggles stepping", row B "  B: toggles the outlines of the density cells; Shift: the
// same".
std::string KeyListing() {
    std::string s = "Keys (Shift: the second meaning):\n";
    for (const KeyMeaning& k : KeyMeanings()) {
        s += "  " + std::string(k.Key) + ": " + k.Plain;
        // Tests the first character: an empty string holds only its terminating zero, so the Shift
        // part is dropped.
        if (*k.Shift) s += "; Shift: " + std::string(k.Shift);
        s += "\n";
    }
    return s;
}
