#pragma once

#include <string>

namespace kqx::testing {

// A progressive JPEG as a sender makes it to cost the receiver work: grey (1 component) or
// colour (3, each at full resolution), uniform, in `scans` scans (at least 1 + components):
// the DC scan, then one scan of all AC coefficients per component, all at full precision; the
// last scan is then repeated to make up the count. The decoder takes a repeated scan of full
// precision without a warning and decodes it over the whole picture again; each costs the
// file a few bytes.
std::string progressiveJpeg(int width, int height, int components, int scans);

// The same JPEG claiming another size in its frame header: a few hundred bytes for a picture
// whose decoding would allocate for the size claimed. Empty when it has no frame header.
std::string withClaimedSize(std::string jpeg, int width, int height);

}  // namespace kqx::testing
