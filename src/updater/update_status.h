#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

namespace orvane {

// What the updater is doing or found. The outcome of one check is one of the
// final states (UpdateUpToDate, UpdateReady, UpdateFailed).
struct UpdateIdle {
  bool operator==(const UpdateIdle&) const = default;
};
struct UpdateChecking {
  bool operator==(const UpdateChecking&) const = default;
};
struct UpdateUpToDate {
  bool operator==(const UpdateUpToDate&) const = default;
};
struct UpdateDownloading {
  std::string version;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  bool operator==(const UpdateDownloading&) const = default;
};
struct UpdateReady {
  std::string version;
  std::filesystem::path installer;
  bool operator==(const UpdateReady&) const = default;
};
struct UpdateFailed {
  std::string text;  // final, shown to the user unchanged
  bool operator==(const UpdateFailed&) const = default;
};

using UpdateStatus =
    std::variant<UpdateIdle, UpdateChecking, UpdateUpToDate, UpdateDownloading, UpdateReady, UpdateFailed>;

// The result of one update check.
using UpdateOutcome = std::variant<UpdateUpToDate, UpdateReady, UpdateFailed>;

}  // namespace orvane
