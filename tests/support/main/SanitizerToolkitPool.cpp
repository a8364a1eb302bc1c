// Thread-sanitizer builds only: the GUI library's drawing and image helpers get no thread pool.
//
// The raster engine splits large fills, blends and image conversions across the toolkit's global
// thread pool and waits for the pieces with locks the sanitizer cannot see, since the toolkit is
// not instrumented. Every such split then shows up as a race made only of toolkit frames, and
// those frames are mostly unnamed, so no suppression could single them out without hiding races
// in our own code too. Handed no pool, the library does the same work on the painting thread (it
// checks for a missing pool everywhere it asks for one), and the sanitizer keeps seeing every
// access our code makes. Any other caller still gets the real pool.
#if defined(__SANITIZE_THREAD__)
#define TS_TSAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TS_TSAN_BUILD 1
#endif
#endif

#ifdef TS_TSAN_BUILD
#include <QThreadPool>
#include <cstring>
#include <dlfcn.h>

namespace {

bool calledFromGuiLibrary(void* returnAddress)
{
    Dl_info info;
    return dladdr(returnAddress, &info) != 0 && info.dli_fname != nullptr
        && std::strstr(info.dli_fname, "libQt6Gui.so") != nullptr;
}

} // namespace

// Interposes the toolkit's own definition: the GUI library calls it through its import table.
QThreadPool* QThreadPool::globalInstance()
{
    if (calledFromGuiLibrary(__builtin_return_address(0)))
        return nullptr;
    using Real = QThreadPool* (*)();
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_ZN11QThreadPool14globalInstanceEv"));
    return real ? real() : nullptr;
}
#endif
