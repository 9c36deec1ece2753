#pragma once
// A Window block body shared by the layout tests and the window tests.

// The worked layout: a stripe of A (1 x 1) under B (1 x 2), then a stripe of C (2 x 3).
inline const char* const kWorkedBody =
    "Subwin HM_Type A 1 1\n"
    "Subwin Preis_Type B 1 2\n"
    "EndStripe\n"
    "Subwin Graph_Type C 2 3\n"
    "EndStripe\n"
    "!\n";
