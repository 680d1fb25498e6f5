// libsystemd is opened when the desktop's media service starts, not when the program loads:
// the headless player never maps it and the libraries it pulls in. Its calls are made through
// the table LoadSdBus fills, never by name.
#pragma once

#include <systemd/sd-bus.h>

#include <string>

// Each libsystemd call the media service makes, and the vtable format its tables name.
#define GYROLA_SD_BUS_CALLS(X)             \
    X(sd_bus_add_object_vtable)            \
    X(sd_bus_emit_properties_changed_strv) \
    X(sd_bus_emit_signal)                  \
    X(sd_bus_error_set)                    \
    X(sd_bus_error_setf)                   \
    X(sd_bus_flush_close_unref)            \
    X(sd_bus_get_events)                   \
    X(sd_bus_get_fd)                       \
    X(sd_bus_get_timeout)                  \
    X(sd_bus_message_append)               \
    X(sd_bus_message_close_container)      \
    X(sd_bus_message_open_container)       \
    X(sd_bus_message_read)                 \
    X(sd_bus_new)                          \
    X(sd_bus_object_vtable_format)         \
    X(sd_bus_open_user)                    \
    X(sd_bus_process)                      \
    X(sd_bus_reply_method_return)          \
    X(sd_bus_request_name)                 \
    X(sd_bus_set_address)                  \
    X(sd_bus_set_bus_client)               \
    X(sd_bus_set_method_call_timeout)      \
    X(sd_bus_start)

namespace gyrola::device {

struct SdBusCalls {
#define GYROLA_SD_BUS_POINTER(name) decltype(&::name) name = nullptr;
    GYROLA_SD_BUS_CALLS(GYROLA_SD_BUS_POINTER)
#undef GYROLA_SD_BUS_POINTER
};

/// Opens libsystemd and finds each call, once; null with the reason when it cannot.
const SdBusCalls* LoadSdBus(std::string* why);

/// SD_BUS_VTABLE_START(0) with the loaded library's vtable format: the macro names the
/// library's symbol, which the program does not link.
sd_bus_vtable VtableStart(const SdBusCalls& sd);

}  // namespace gyrola::device
