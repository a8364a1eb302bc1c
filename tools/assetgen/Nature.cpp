#include "Registry.h"

namespace assetgen {

void registerNature(Registry&) {}

} // namespace assetgen
