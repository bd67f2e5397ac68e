#include <gtest/gtest.h>

#include <set>
#include <string>

#include "i18n/catalogue.h"
#include "i18n/retarget.h"

namespace orvane {
namespace {

// Each placeholder of the tokens captured with its own text as the value.
std::vector<CapturedValue> placeholders_of(const std::vector<TemplateToken>& tokens) {
  std::vector<CapturedValue> values;
  for (const TemplateToken& t : tokens) {
    if (t.kind == TemplateToken::Kind::Placeholder) values.push_back({t.text, placeholder_name(t.text), t.text});
  }
  return values;
}

// Every English template of the catalogue fills from its own key's placeholders,
// no key has two adjacent placeholders or repeats a name, and keys are unique
// (one builder may serve two keys; one key may serve two builders).
TEST(MessageCatalogue, TemplatesFitTheirKeys) {
  std::set<std::pair<std::string_view, std::string_view>> sites;
  for (const MessageSite& site : message_catalogue()) {
    SCOPED_TRACE(std::string(site.builder));
    EXPECT_TRUE(sites.emplace(site.builder, site.key).second);
    const auto tokens = tokenize_template(site.key);
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].kind != TemplateToken::Kind::Placeholder) continue;
      EXPECT_TRUE(tokens[i].text.ends_with("}"));
      if (i + 1 < tokens.size()) {
        EXPECT_EQ(tokens[i + 1].kind, TemplateToken::Kind::Literal);
      }
      if (auto name = placeholder_name(tokens[i].text)) {
        EXPECT_TRUE(names.insert(*name).second);
      }
    }
    const auto values = placeholders_of(tokens);
    EXPECT_TRUE(fill_template(site.english, values).has_value());
    // The key re-targets onto itself.
    EXPECT_EQ(retarget_message(site.key, site.key, site.key), std::string(site.key));
  }
  EXPECT_EQ(sites.size(), 146u);
}

}  // namespace
}  // namespace orvane
