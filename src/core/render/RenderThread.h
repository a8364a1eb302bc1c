#pragma once
// Runs a piece of painting on a thread of the process-wide thread pool while the caller waits.
//
// The raster engine splits every large fill, stroke and scaled image across that pool and waits
// for the pieces; a map frame makes hundreds of such fills, and waking pool threads for each costs
// more than the fill itself. Painted from a thread that belongs to the pool, the engine does the
// same work on that thread, so a whole frame costs one hand-over instead of hundreds.
//
// The caller is blocked until the work is done, so the work may touch whatever the caller may
// (the document and its caches included). Exceptions thrown by the work reach the caller.
#include <functional>

namespace mapgen {

class RenderThread {
public:
    RenderThread() = delete;

    // Runs work on a pool thread and returns when it has finished. Runs it on the calling thread
    // when that thread is a pool thread already or no pool thread is free.
    static void run(const std::function<void()>& work);
};

} // namespace mapgen
