#include "Registry.h"

namespace assetgen {

void registerSplash(Registry&) {}

} // namespace assetgen
