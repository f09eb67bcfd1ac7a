// The sound effects, synthesised into 16-bit WAV files.
#include "assets.h"

namespace assetgen {

void MakeSoundEffects(Writer&) {}

}  // namespace assetgen
