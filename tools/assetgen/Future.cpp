#include "Registry.h"

namespace assetgen {

void registerFuture(Registry&) {}

} // namespace assetgen
