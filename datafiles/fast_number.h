#pragma once
// Float extraction for the data readers: the same result as `is >> v` (the
// same characters consumed, the same value, the same stream state, also for
// malformed numbers), without the stream's locale machinery on the way.
#include <istream>

// Does what `is >> v` does. Streams that are not in their plain state (not
// good, a tied stream, no skipws, exceptions enabled, or numbers read with any
// other than the classic locale's facets) go through `is >> v` itself.
void ExtractFloat(std::istream& is, float& v);
