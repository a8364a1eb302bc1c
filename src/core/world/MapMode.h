#pragma once
// The two layouts of the world-map net and the two views of its cells. Kept apart from Map so
// that the cell painter can name them without including the whole panel model.

namespace worldbook {

// How the triangle net is laid out: rows of cells side by side, or columns.
enum class MapMode { HORIZONTAL, VERTICAL };

// What a map cell's fill shows: its terrain, or the colour of the nation it belongs to.
enum class MapBgMode { TERRAIN, NATIONS };

} // namespace worldbook
