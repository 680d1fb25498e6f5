// The resource files are embedded by the assembler (.incbin) into read-only data, each
// between a start and an end symbol. resource_table.inc, written by CMake from
// resources.list, holds one GYROLA_RESOURCE(type, symbol, name, id, path) line per file.
#include "player_resources.h"

#include <cstddef>

// Turns each line of the resource table into embedded bytes and a table entry, by including the
// same list twice under two meanings of one macro. This first meaning emits the bytes and declares
// their bounds for C++; the second, in PlayerResources, builds entries from those bounds. A symbol
// logo gives gyrola_res_logo and gyrola_res_logo_end, so symbols must be unique, and logo_end may
// not stand beside logo. The path must be a string literal, as it is joined to its neighbours.
// Without .previous, whatever the compiler emits next would land in .rodata.
#define GYROLA_RESOURCE(type, symbol, name, id, path)                                       \
    __asm__(                                                                                \
        ".section .rodata\n"                                                                \
        ".balign 16\n"                                                                      \
        ".globl gyrola_res_" #symbol                                                        \
        "\n"                                                                                \
        ".hidden gyrola_res_" #symbol                                                       \
        "\n"                                                                                \
        ".type gyrola_res_" #symbol                                                         \
        ", %object\n"                                                                       \
        "gyrola_res_" #symbol                                                               \
        ":\n"                                                                               \
        ".incbin \"" path                                                                   \
        "\"\n"                                                                              \
        ".size gyrola_res_" #symbol ", . - gyrola_res_" #symbol                             \
        "\n"                                                                                \
        ".globl gyrola_res_" #symbol                                                        \
        "_end\n"                                                                            \
        ".hidden gyrola_res_" #symbol                                                       \
        "_end\n"                                                                            \
        "gyrola_res_" #symbol                                                               \
        "_end:\n"                                                                           \
        ".previous\n");                                                                     \
    extern "C" __attribute__((visibility("hidden"))) const std::byte gyrola_res_##symbol[]; \
    extern "C" __attribute__((visibility("hidden"))) const std::byte gyrola_res_##symbol##_end[];
#include "resource_table.inc"
#undef GYROLA_RESOURCE

namespace gyrola {

std::span<const device::Resource> PlayerResources() {
// The end label directly follows the file's bytes, so a 100-byte file spans exactly 100 bytes,
// without the padding that aligns the next one. The type must be an enumerator of
// device::ResourceType, since it is pasted in as its name.
#define GYROLA_RESOURCE(type, symbol, name, id, path) \
    device::Resource{                                 \
        device::ResourceType::type, name, id, {gyrola_res_##symbol, gyrola_res_##symbol##_end}},
    // Static, because the returned span only points at the array and would dangle if it ended with
    // the call.
    static const device::Resource table[] = {
#include "resource_table.inc"
    };
#undef GYROLA_RESOURCE
    return table;
}

}  // namespace gyrola
