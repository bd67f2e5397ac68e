#pragma once

#include <filesystem>
#include <optional>

namespace orvane {

// The user's Documents folder: "Documents" in the home folder named by
// $HOME, or by $USERPROFILE when HOME is not set. An empty variable counts as
// not set. None when neither names a folder. The folder need not exist.
std::optional<std::filesystem::path> documents_folder();

}  // namespace orvane
