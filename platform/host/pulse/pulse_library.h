// libpulse is opened when the desktop host first looks for a sound server, not when the program
// loads: the headless player never maps it and the libraries it pulls in. Its calls are made
// through the table LoadPulse fills, never by name, so that the copy SDL may open is untouched.
#pragma once

#include <pulse/pulseaudio.h>

#include <string>

// Each libpulse call the desktop's sound output makes.
#define GYROLA_PULSE_CALLS(X)            \
    X(pa_context_connect)                \
    X(pa_context_disconnect)             \
    X(pa_context_errno)                  \
    X(pa_context_get_server_info)        \
    X(pa_context_get_sink_info_by_index) \
    X(pa_context_get_sink_info_by_name)  \
    X(pa_context_get_state)              \
    X(pa_context_new)                    \
    X(pa_context_set_state_callback)     \
    X(pa_context_unref)                  \
    X(pa_operation_get_state)            \
    X(pa_operation_unref)                \
    X(pa_proplist_free)                  \
    X(pa_proplist_new)                   \
    X(pa_proplist_sets)                  \
    X(pa_stream_connect_playback)        \
    X(pa_stream_disconnect)              \
    X(pa_stream_get_device_index)        \
    X(pa_stream_get_state)               \
    X(pa_stream_get_timing_info)         \
    X(pa_stream_new_with_proplist)       \
    X(pa_stream_set_moved_callback)      \
    X(pa_stream_set_state_callback)      \
    X(pa_stream_set_underflow_callback)  \
    X(pa_stream_unref)                   \
    X(pa_stream_update_timing_info)      \
    X(pa_stream_write)                   \
    X(pa_strerror)                       \
    X(pa_threaded_mainloop_free)         \
    X(pa_threaded_mainloop_get_api)      \
    X(pa_threaded_mainloop_lock)         \
    X(pa_threaded_mainloop_new)          \
    X(pa_threaded_mainloop_signal)       \
    X(pa_threaded_mainloop_start)        \
    X(pa_threaded_mainloop_stop)         \
    X(pa_threaded_mainloop_unlock)       \
    X(pa_threaded_mainloop_wait)

namespace gyrola::device {

struct PulseCalls {
#define GYROLA_PULSE_POINTER(name) decltype(&::name) name = nullptr;
    GYROLA_PULSE_CALLS(GYROLA_PULSE_POINTER)
#undef GYROLA_PULSE_POINTER
};

/// Opens libpulse and finds each call, once; null with the reason when it cannot.
const PulseCalls* LoadPulse(std::string* why);

}  // namespace gyrola::device
