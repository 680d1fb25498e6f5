// file:// URIs of host files, for the desktop's media controls.
#pragma once

#include <filesystem>
#include <string>

namespace gyrola::device {

/// The file:// URI of the absolute `path`: every byte of its native form other than an
/// unreserved character or '/' percent-encoded, so that any file name, whatever its encoding,
/// gives a valid URI that names exactly that file.
std::string FileUri(const std::filesystem::path& path);

}  // namespace gyrola::device
