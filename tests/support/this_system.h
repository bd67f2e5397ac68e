#pragma once

// What the tests expect differently on the systems they run on.

namespace orvane::test {

// The system's name as the program writes it ("linux", "windows").
extern const char* const kSystemName;

}  // namespace orvane::test
