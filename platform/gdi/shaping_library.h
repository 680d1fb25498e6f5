// HarfBuzz and FriBidi are opened when a line first needs shaping or reordering, not when the
// program loads: plain text never does, and binding them (and the libraries HarfBuzz pulls in)
// was a large part of the player's start-up. Their calls are made through the table
// LoadShaping fills, never by name.
#pragma once

#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <string>

// Each HarfBuzz call the text code makes.
#define GYROLA_HARFBUZZ_CALLS(X)              \
    X(hb_buffer_add_utf16)                    \
    X(hb_buffer_clear_contents)               \
    X(hb_buffer_create)                       \
    X(hb_buffer_destroy)                      \
    X(hb_buffer_get_glyph_infos)              \
    X(hb_buffer_get_glyph_positions)          \
    X(hb_buffer_set_direction)                \
    X(hb_buffer_set_flags)                    \
    X(hb_buffer_set_script)                   \
    X(hb_face_destroy)                        \
    X(hb_font_create)                         \
    X(hb_font_create_sub_font)                \
    X(hb_font_destroy)                        \
    X(hb_font_funcs_create)                   \
    X(hb_font_funcs_destroy)                  \
    X(hb_font_funcs_make_immutable)           \
    X(hb_font_funcs_set_glyph_h_advance_func) \
    X(hb_font_set_funcs)                      \
    X(hb_font_set_scale)                      \
    X(hb_ft_face_create_referenced)           \
    X(hb_shape)                               \
    X(hb_unicode_compose)                     \
    X(hb_unicode_funcs_get_default)           \
    X(hb_unicode_general_category)            \
    X(hb_unicode_script)

// Each FriBidi call.
#define GYROLA_FRIBIDI_CALLS(X)  \
    X(fribidi_get_bidi_types)    \
    X(fribidi_get_bracket_types) \
    X(fribidi_get_par_embedding_levels_ex)

namespace gyrola::device {

struct ShapingCalls {
#define GYROLA_SHAPING_POINTER(name) decltype(&::name) name = nullptr;
    GYROLA_HARFBUZZ_CALLS(GYROLA_SHAPING_POINTER)
    GYROLA_FRIBIDI_CALLS(GYROLA_SHAPING_POINTER)
#undef GYROLA_SHAPING_POINTER
};

/// Opens HarfBuzz and FriBidi and finds each call, once; null with the reason when either
/// cannot be had.
const ShapingCalls* LoadShaping(std::string* why);

}  // namespace gyrola::device
