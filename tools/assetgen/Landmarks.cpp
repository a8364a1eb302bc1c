#include "Registry.h"

namespace assetgen {

void registerLandmarks(Registry&) {}

} // namespace assetgen
