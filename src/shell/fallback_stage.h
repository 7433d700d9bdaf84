#pragma once
// The small built-in stage played for any stage number the catalogue has no entry for:
// a floor two cells thick across the seam, one ledge, and the gate.

namespace halvo {

extern const char* const FALLBACKSTAGE;

}  // namespace halvo
