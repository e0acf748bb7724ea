#pragma once
// A 5 x 7 pixel font for the simulated instrument's display: digits, capital letters and
// the few signs a measuring display shows. Lower-case letters are drawn as capitals.
#include <array>
#include <cstdint>

// Five columns, left to right; bit 0 of a column is its top pixel. Unknown characters
// give an empty glyph.
std::array<uint8_t, 5> SimGlyph(unsigned char c);
