// Device names come from the system as bytes. They are made valid UTF-8
// where they enter, the device is still opened by that name, and the settings
// file that stores it reads back at the next start.

#include <gtest/gtest.h>

#include "app/app_rig.h"
#include "audio/audio_input.h"
#include "show/settings.h"
#include "util/utf8.h"

namespace orvane {
namespace {

TEST(DeviceNames, NamesThatAreNoUtf8AreCleanedAndTheSettingsStayReadable) {
  test::FakeCapture capture({{"USB \xff\xfe Audio", 2}, {"Main In", 2}});
  const std::vector<InputDevice> devices = list_input_devices(capture);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].name, "USB \uFFFD\uFFFD Audio");

  // Opened by the name the list shows: the same device.
  auto [tx, rx] = make_command_channel();
  auto opened = open_audio_input(capture, devices[0].name, {LtcInput{std::make_shared<LtcStats>(), 0, 0}}, 25, tx);
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(opened->name, devices[0].name);
  ASSERT_EQ(capture.streams().size(), 1u);
  EXPECT_EQ(capture.streams()[0].device, "USB \xff\xfe Audio");

  // The chosen name is stored; a name that slipped past unchecked is written
  // readable too.
  Settings s = default_settings();
  s.device = devices[0].name;
  s.device2 = "raw \xc3";
  const Result<std::string> text = settings_to_json(s);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_TRUE(is_valid_utf8(*text));
  const auto back = settings_from_json(*text);
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(back->device, devices[0].name);
  EXPECT_EQ(back->device2, "raw \uFFFD");
}

}  // namespace
}  // namespace orvane
