#pragma once

#include <cstddef>
#include <cstdint>

// The first letter of the Mandarin reading of each CJK unified ideograph U+4E00 to U+9FA5, lower
// case ("a" to "z" without "i", "u" and "v"); the entry after them, U+9FA6, is 0. Generated at
// build time from ICU's readings (tools/hanzi); polyphonic characters carry the one letter of
// ICU's first reading.
inline constexpr size_t kHanziFirstLetterTableSize = 20903;
extern const char hanziFirstLetterTable[kHanziFirstLetterTableSize];

// The letter of a UTF-16 code unit: the table's entry inside it; outside, the unit's low 8 bits
// as a signed character (so "a" stays "a", "1" stays "1" and U+0141 gives "A").
int8_t hanziFirstLetter(uint32_t codeUnit);
