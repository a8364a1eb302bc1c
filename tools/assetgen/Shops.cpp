#include "Registry.h"

namespace assetgen {

void registerShops(Registry&) {}

} // namespace assetgen
