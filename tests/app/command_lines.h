#pragma once

// Command lines the program refuses, and the usage it prints then.

#include <string>
#include <vector>

namespace orvane::test {

// Arguments the program refuses, with or without a settings file before them.
inline const std::vector<std::vector<std::string>> kBadCommandLines = {
    {"--settings"},        {"--wav"},    {"--Listen"}, {"-l"},          {"--settings=x.json"},
    {"show.orvs"},         {"--listen", "--bogus"},    {"--listen", ""}, {"--wav", "a.wav", "--settings"},
};

inline constexpr char kUsage[] =
    "用法:tessmar [--wav 檔案.wav] [--settings 設定.json] [--listen]\n"
    "  --wav       用 wav 檔當 LTC 輸入(排練/測試,不碰音訊裝置)\n"
    "  --settings  設定檔換位置(測試用)\n"
    "  --listen    一開就開始監聽\n";

}  // namespace orvane::test
