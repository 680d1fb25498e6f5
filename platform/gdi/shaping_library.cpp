/*
 * Opens the HarfBuzz and FriBidi shared libraries at run time and looks up each listed call by its
 * name to fill one table of function pointers.
 */
#include "gdi/shaping_library.h"

#include "core/run_time_library.h"

namespace gyrola::device {

const ShapingCalls* LoadShaping(std::string* why) {
    return LoadRunTimeCalls<ShapingCalls>(
        [](ShapingCalls& calls, std::string& failure) {
            constexpr const char* kHarfBuzz = "libharfbuzz.so.0";
            constexpr const char* kFriBidi = "libfribidi.so.0";
            void* harfbuzz = OpenRunTimeLibrary(kHarfBuzz, failure);
            // FriBidi is tried only once HarfBuzz is open, so the one null test below covers both
            // libraries.
            void* fribidi = harfbuzz ? OpenRunTimeLibrary(kFriBidi, failure) : nullptr;
            if (!fribidi) return;
// One list entry gives both the symbol's text and the field: hb_shape looks up "hb_shape" into
// calls.hb_shape. The semicolon belongs here because the lists have no separators.
#define GYROLA_HARFBUZZ_FIND(name) FindRunTimeCall(harfbuzz, kHarfBuzz, #name, calls.name, failure);
#define GYROLA_FRIBIDI_FIND(name) FindRunTimeCall(fribidi, kFriBidi, #name, calls.name, failure);
            GYROLA_HARFBUZZ_CALLS(GYROLA_HARFBUZZ_FIND)
            GYROLA_FRIBIDI_CALLS(GYROLA_FRIBIDI_FIND)
#undef GYROLA_FRIBIDI_FIND
#undef GYROLA_HARFBUZZ_FIND
        },
        why);
}

}  // namespace gyrola::device
