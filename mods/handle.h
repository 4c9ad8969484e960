// The handle behind rmod_context and the wrapper every rmod_ entry runs in:
// it makes the handle's runtime the calling thread's active runtime for the
// call, restores the previous one afterwards (so calls nest, also on other
// handles) and turns exceptions into result 0 with their text in the
// runtime's error. A handle destroyed from inside one of its own calls is
// freed when the outermost call returns.
#pragma once

#include <exception>

#include "mods/rmod.h"
#include "mods/runtime.h"

struct rmod_handle {
    RevazeRov::Runtime rt;
    int depth = 0;        // rmod_ calls on this handle now running
    bool doomed = false;  // destroyed from inside one of them
};

template <class F>
int32_t rmod_guarded(rmod_context h, F &&op) {
    if (!h || h->doomed) return 0;
    int32_t result = 0;
    ++h->depth;
    {
        RevazeRov::ActiveRuntime scope(&h->rt);
        try {
            result = op(h->rt);
        } catch (const std::exception &e) {
            h->rt.error = e.what();
            result = 0;
        } catch (...) {
            h->rt.error = "Mod core operation failed";
            result = 0;
        }
    }
    if (--h->depth == 0 && h->doomed) delete h;
    return result;
}
