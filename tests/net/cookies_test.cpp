/*
 * Table tests for the cookie helpers: merging a reply's cookies into sent ones, naming a cookie,
 * finding a name in a list, deduplicating separated text and finding a list entry's position.
 */
#include "net/cookies.h"

#include <gtest/gtest.h>

namespace {

TEST(MergeCookies, Table) {
  struct Case {
    const char* sent;
    const char* returned;
    const char* merged;
  };
  // Returned entries lead, then sent ones whose names are not yet present; a sent name repeated
  // keeps its first value, identical returned entries collapse, and an entry whose value is
  // exactly lowercase deleted is dropped.
  const Case cases[] = {
      {"a=1; b=2", "b=3", "b=3; a=1"},
      // The reply's deletion keeps the sent entry out.
      {"a=1; b=2", "a=deleted", "b=2"},
      {"c=deleted", "", ""},
      {"a=1; a=2", "", "a=1"},
      {"", "x=1; x=1", "x=1"},
      {"", "x=1; x=2", "x=1; x=2"},
      {"b = 2", "", "b=2"},
      {"v=a b\xA1\xA1"
       "c",
       "", "v=abc"},
      {"a=DELETED", "", "a=DELETED"},
      {"", "a=1; ; b=2", "a=1; ; b=2"},
      {"", "a=1; ;", "a=1"},
      {"", "", ""},
      {"k=1", "", "k=1"},
      {"x=1;y=2;", "z=3;", "z=3; x=1; y=2"},
      {"flag; a=1", "flag", "flag; a=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sent) + " | " + c.returned);
    Text cookies = c.sent;
    EXPECT_EQ(merge_cookies(cookies, c.returned), c.merged);
    // merge_cookies also rewrites its first argument to the merged text, so both are checked.
    EXPECT_EQ(cookies, c.merged);
  }
}

TEST(MergeCookies, SpacesAreRemovedOnlyWhole) {
  // A1 before an ASCII byte is the lead byte of one character; nothing is removed inside it.
  Text cookies = "a=\xA1\x20x";
  EXPECT_EQ(merge_cookies(cookies, ""), "a=\xA1\x20x");
}

TEST(CookieName, Table) {
  // The name is trimmed of spaces and ends at the first '='; an entry without one is all name.
  const std::pair<const char*, const char*> cases[] = {
      {" a =1", "a"}, {"flag", "flag"}, {"=x", ""}, {"", ""}, {"\xA1\xA1n\xA1\xA1=v", "n"},
      {"a=b=c", "a"},
  };
  for (const auto& [cookie, name] : cases) {
    SCOPED_TRACE(cookie);
    EXPECT_EQ(cookie_name(cookie), name);
  }
}

TEST(CookieListHas, ComparesNamesExactly) {
  const TextArray list = {"A=1", " b =2", "flag"};
  EXPECT_TRUE(cookie_list_has(list, "A"));
  EXPECT_FALSE(cookie_list_has(list, "a"));
  EXPECT_TRUE(cookie_list_has(list, "b"));
  EXPECT_TRUE(cookie_list_has(list, "flag"));
  EXPECT_FALSE(cookie_list_has({}, ""));
}

TEST(DedupeList, Table) {
  struct Case {
    const char* text;
    const char* separator;
    const char* result;
  };
  // Empty entries are deduplicated like others, keeping the first; an empty separator leaves the
  // text unchanged.
  const Case cases[] = {
      {"a|b|a", "|", "a|b"},     {"", "|", ""},      {"a||b||", "|", "a||b"},
      {"a; a; b", "; ", "a; b"}, {"a|a", "", "a|a"}, {"x=1;x=1", ";", "x=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dedupe_list(c.text, c.separator), c.result);
  }
}

TEST(ListIndexOf, FirstMatchOrMinusOne) {
  const TextArray list = {"a", "b", "a", ""};
  // Positions count from 1; -1 means absent.
  EXPECT_EQ(list_index_of(list, "a"), 1);
  EXPECT_EQ(list_index_of(list, "b"), 2);
  EXPECT_EQ(list_index_of(list, ""), 4);
  EXPECT_EQ(list_index_of(list, "c"), -1);
  EXPECT_EQ(list_index_of({}, ""), -1);
}

}  // namespace
