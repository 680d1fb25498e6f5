// The last error of each thread, as GetLastError reports it.
#pragma once

#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace gyrola::device {

class LastErrors {
  public:
    std::uint32_t Get() const;
    void Set(std::uint32_t error);

  private:
    mutable std::mutex mutex_;
    std::unordered_map<std::thread::id, std::uint32_t> byThread_;
};

}  // namespace gyrola::device
