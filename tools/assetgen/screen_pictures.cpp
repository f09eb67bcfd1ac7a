// The title logo and the modes' previews.
#include "assets.h"

namespace assetgen {

void MakeScreenPictures(Writer&) {}

}  // namespace assetgen
