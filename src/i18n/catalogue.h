#pragma once

#include <span>
#include <string_view>

namespace orvane {

// One message site of the builders in messages.h: the builder's name, its
// Traditional Chinese template (the key of the translation tables) and its
// English template. The three builders whose English text comes from a
// formatting function list the template that function writes.
struct MessageSite {
  std::string_view builder;
  std::string_view key;
  std::string_view english;
};

// Every message site, in catalogue order.
std::span<const MessageSite> message_catalogue();

}  // namespace orvane
